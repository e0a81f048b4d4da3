// What the manager uses of the bank-slip subsystem: the bank-slip form with
// its generation call, and three operations of the boleto-registration
// client. The bank-slip unit installs the real services (SetServicosBoletos);
// until then the placeholders write in the manager's progress log, in red,
// that the step is not available, and report failure (GerenciarGeracaoBoleto
// answers false); nothing is generated, registered or printed.
#pragma once
#include <memory>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Controls.h"

namespace nf::edoc {

enum class TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

// TF_eDocImpressaoBoleto as the manager drives it: created with the
// application as owner into F_eDocImpressaoBoleto, never shown, released by
// the caller (the handle's destruction releases it).
class IImpressaoBoleto {
public:
  virtual ~IImpressaoBoleto() = default;
  // Company code, set before any call.
  virtual void SetEmpresa(double empresa) = 0;
  virtual void SetEnviaBoletoApenasSeNaoExistir(bool apenasSeNaoExistir) = 0;
  // The slips of the receivables of the invoices under keys 7 (NF-e ids)
  // and 9 (outgoing notes); true on success.
  virtual bool GerenciarGeracaoBoleto(TOperacaoBoleto operacao, bool enviar, bool somenteLinhaDigitavel) = 0;
  // The duplicata preview of the documents button: Q_Duplicata (the
  // duplicata receivables of the outgoing notes under key 8) reopened and,
  // when it has rows, ppRpDuplicata previewed; false when it had none.
  virtual bool VisualizarDuplicata() = 0;
};

// Raised and caught by the documents button when a per-customer duplicata
// layout cannot be found.
NF_EXCEPTION_CLASS(ErroCarregandoDll, core::Exception)

class IServicosBoletos {
public:
  virtual ~IServicosBoletos() = default;
  virtual std::unique_ptr<IImpressaoBoleto> CriarImpressaoBoleto() = 0;
  // Registers the slips of every row of the slip query at the
  // boleto-registration service, writing progress into `progresso`.
  virtual void IncluirBoletosPlugBoleto(db::TDataSet& boletos, db::TDataSet& observacaoBancos,
                                        ui::TRichEdit& progresso) = 0;
  // Reads back the slips of the receivables and stores them; `contexto`
  // "E-DOC" (the manager) stores only for a receivable without a slip row.
  virtual void BaixarBoletoPlugBoleto(db::TDataSet& titulos, const std::string& origem, const std::string& contexto,
                                      const std::string& justificativa) = 0;
  // One PDF of the receivables' slips, saved into `pasta` ("" for the
  // default folder) and printed (`acao` "Print") or opened ("Open");
  // `log` "" writes no progress line.
  virtual void SolicitarImpressaoBoletosPlugBoleto(db::TDataSet& titulos, const std::string& acao,
                                                   const std::string& pasta, const std::string& log) = 0;
};

// The installed services (the placeholders when none). Install takes shared
// ownership; nullptr restores the placeholders. Returns the services it
// replaces, so a caller that installs for a while can put them back.
IServicosBoletos& ServicosBoletos();
// The placeholders themselves, for an installed service that has some
// steps only.
IServicosBoletos& ServicosBoletosIndisponiveis();
std::shared_ptr<IServicosBoletos> SetServicosBoletos(std::shared_ptr<IServicosBoletos> servicos);

}  // namespace nf::edoc
