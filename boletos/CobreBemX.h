// The outside boleto engine ("CobreBemX.ContaCorrente"): one account object
// that the boleto form fills by object path and property name, one
// collection document per receivable, and a print without preview. The form
// reaches the engine only through ICobreBemX, which holds exactly the calls
// it makes; three engines answer them:
//
//   - a library of the installation (CriarCobreBemX with the setting
//     NF_COBREBEMX_PASTA / "cobrebemx_pasta" naming an absolute folder):
//     "libcobrebemx.so" of that folder, loaded by its absolute path only
//     (never through the library search path), whose entry CobreBemX_Api
//     must hand out the table of TCobreBemXApi below in its version;
//   - without that setting, the module's own boleto component
//     (TCobreBemXComponente): the same calls fill one TbkTitulo per
//     document, printed with TbkTitulo::Imprimir;
//   - the tests' library, built beside the tests, which records every call.
//
// Failures of an engine (no library, a wrong entry, a property it does not
// know) raise EOleError with the engine's text; nothing is printed then.
//
// Lifetime: an engine lives as long as the form's CobreBemX holds it; the
// library stays loaded until then.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "boletos/CobreBemXApi.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace nf::boletos {

// The automation layer's failures (the engine's own errors).
NF_EXCEPTION_CLASS(EOleError, core::Exception)

inline constexpr const char* kProgramaCobreBemX = "CobreBemX.ContaCorrente";

class ICobreBemX {
public:
  virtual ~ICobreBemX() = default;
  // A property of the account or of one of its objects ("" is the account
  // itself, "PadroesBoleto.PadroesBoletoEmail.SMTP" one of its objects).
  virtual void EscreverPropriedade(const std::string& objeto, const std::string& propriedade,
                                   const core::Variant& valor) = 0;
  // The account's mask of own numbers ("99999999999" style).
  virtual std::string MascaraNossoNumero() = 0;
  virtual void DocumentosCobrancaClear() = 0;
  // A new document; the number the document calls below take.
  virtual int DocumentosCobrancaAdd() = 0;
  // A property of a document or of one of its objects ("" the document,
  // "PadroesBoleto", "ControleProcessamentoDocumento").
  virtual void EscreverPropriedadeDocumento(int documento, const std::string& objeto,
                                            const std::string& propriedade, const core::Variant& valor) = 0;
  virtual void EnderecosEmailSacadoAdd(int documento, const std::string& Nome, const std::string& Endereco) = 0;
  // The document's own number as the engine holds it.
  virtual std::string NossoNumeroDocumento(int documento) = 0;
  virtual void ImprimeBoletosSemPreview() = 0;
};

// The engine of the installation: the library of the configured folder,
// else the module's own component for the receivable's bank (the code as
// the slip's bank takes it, "237" for 107 and 741). Raises EOleError when a
// configured library cannot be used.
std::unique_ptr<ICobreBemX> CriarCobreBemX(const std::string& programa, const std::string& codigoBanco);

// The folder of the installation's engine library ("" when none is
// configured): an absolute path, else EOleError.
std::string PastaBibliotecaCobreBemX();
inline constexpr const char* kArquivoBibliotecaCobreBemX = "libcobrebemx.so";

// The engine's mail settings (the form never asks it to send mail).
struct TConfiguracaoCobreBemX {
  std::string Servidor = "localhost";
  int Porta = 25;
  std::string Usuario, Senha;
  std::string URLImagensCodigoBarras, URLLogotipo;
};
// NF_COBREBEMX_SMTP_SERVIDOR / "cobrebemx_smtp_servidor", ..._PORTA /
// "..._porta", ..._USUARIO, ..._SENHA, NF_COBREBEMX_URL_IMAGENS /
// "cobrebemx_url_imagens", NF_COBREBEMX_URL_LOGOTIPO / "cobrebemx_url_logotipo";
// unset values keep the defaults above. A port that is not a number from 1
// to 65535 raises core::EConvertError naming the setting.
TConfiguracaoCobreBemX ConfiguracaoCobreBemX();

}  // namespace nf::boletos
