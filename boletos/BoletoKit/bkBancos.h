// The bank rule classes and their registry. Everything that differs between
// banks sits behind TbkRegraBanco: the bank's name, the check digit of the
// slip's own number, the barcode's 25-digit free field, the printed forms of
// five slip fields and the collection files.
//
// Rules are stateless and registered once per process (28 banks, found by
// their three-digit code); EncontrarRegraBanco returns nullptr for a code
// without a rule, and the Chamar* helpers turn that into the component's
// messages ("Os boletos para o banco %s não estão disponíveis", ...).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/StringList.h"

namespace nf::boletos {

namespace cnab {
class TLinhasRetorno;
}

enum class TbkOperacaoBanco {
  GetNomeBanco,
  CalcularDigitoNossoNumero,
  GetCampoLivreCodigoBarra,
  FormatarBoleto,
  GerarRemessa,
  LerRetorno,
};

class TbkRegraBanco {
public:
  virtual ~TbkRegraBanco() = default;
  // "TbkBanco" + the three-digit code.
  virtual std::string ClassName() const = 0;
  virtual bool Oferece(TbkOperacaoBanco op) const = 0;

  virtual std::string GetNomeBanco() const = 0;
  virtual std::string CalcularDigitoNossoNumero(const TbkTitulo& ATitulo) const = 0;
  virtual std::string GetCampoLivreCodigoBarra(const TbkTitulo& ATitulo) const = 0;
  // Writes the bank's printed form into the texts it sets; the others keep
  // what the caller prepared.
  virtual void FormatarBoleto(const TbkTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                              std::string& ANossoNumero, std::string& ACarteira,
                              std::string& AEspecieDocumento, std::string& AUsoBanco) const = 0;
  virtual bool GerarRemessa(TbkCobranca& ACobranca, core::TStringList& Remessa) const = 0;
  // The titles of a return file read a line at a time.
  virtual bool LerRetorno(TbkCobranca& ACobranca, cnab::TLinhasRetorno& Retorno) const = 0;
  // The same over lines already in memory.
  bool LerRetorno(TbkCobranca& ACobranca, const core::TStringList& Retorno) const;
};

// The rule registered under the code (three characters as given), nullptr
// when there is none. The registry lives for the whole process.
const TbkRegraBanco* EncontrarRegraBanco(std::string_view codigo);
// Registered codes, ascending.
std::vector<std::string> CodigosBancosRegistrados();

// Finds the rule for `codigo` and checks that it offers `op`. Raises
// core::Exception with `semClasse` or `semOperacao`, "%s" replaced by
// `codigoMensagem` (the code named in the message).
const TbkRegraBanco& RegraParaOperacao(std::string_view codigo, std::string_view codigoMensagem,
                                       TbkOperacaoBanco op, std::string_view semClasse,
                                       std::string_view semOperacao);

// The layout fillers' call: nothing happens, without a message, when the
// bank has no rule or the rule no printed fields. Returns whether it ran.
bool FormatarBoletoSeDisponivel(const TbkTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                std::string& ANossoNumero, std::string& ACarteira,
                                std::string& AEspecieDocumento, std::string& AUsoBanco);

// Banestes (021) key digits of the 23-digit base B of its free field.
// DigitoAsbaceModulo10: modulo 10 with 9 taken off products above 9.
// DigitoAsbaceModulo11: the remainder (weights 2..7) of B + D1, "0".."10".
// CalcularDigitosAsbace: D1 and D2, D1 moved up while the remainder is 1.
std::string DigitoAsbaceModulo10(std::string_view b);
std::string DigitoAsbaceModulo11(std::string_view b, std::string_view d1);
std::string CalcularDigitosAsbace(std::string_view b);

}  // namespace nf::boletos
