// TF_Inutilizacao_eDoc ("Inutilização"): asks the tax authority, through
// the outside document manager, to void a range of NF-e (or NFS-e) numbers
// of one series, and keeps the register of the ranges it accepted
// (KORVA_MAT.INUTILIZACAO_NFE).
//
// The manager's "Inutiliza" button creates it, calls setarTipoInutilizacao
// (1 on the NFS-e page, 0 elsewhere), shows it modally and releases it.
//
// The entry row (Q_inutilizacaoEdoc, cached, insert only):
//   EMPTY --first change of an entry edit--> STARTED (id from the sequence,
//         operation read from cmbOperacao)
//   STARTED --"&Inutilizar": confirmed, checked, sent-->
//         accepted: row stored with the protocol, register reopened, EMPTY
//         refused / failed: one error box, the row stays STARTED
//   closing the window drops a row that was not accepted.
//
// A reply is an acceptance only when it holds "|102|" and, in no letter
// case, neither "EXCEPTION" nor the rejection word ("REJEICAO",
// "Rejeição"); anything else is refused and nothing is stored.
#pragma once
#include <string>

#include "edoc/ClienteEDoc.h"
#include "forms/DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"

namespace nf::edoc {

class TF_Inutilizacao_eDoc : public TF_DetailGrid5 {
public:
  explicit TF_Inutilizacao_eDoc(ui::TComponent* owner);
  ~TF_Inutilizacao_eDoc() override;
  std::string className() const override { return "TF_Inutilizacao_eDoc"; }

  // --- data -----------------------------------------------------------------
  db::TQuery Q_Inutilizacoes, Q_inutilizacaoEdoc;
  db::TUpdateSQL upd_inutilizacaoEdoc;
  db::TDataSource DS_Inutilizacoes, DS_inutilizacaoEdoc;

  // --- controls ---------------------------------------------------------------
  ui::TPanel* pnlEntrada;
  ui::TLabel *lblSerie, *lblFaixaInicial, *lblFaixaFinal, *lblMotivo, *lblOperacao;
  ui::TDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4;  // SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO
  ui::TComboBox* cmbOperacao;
  ui::TcxGrid* cxGrid1;
  ui::TcxGridDBTableView* cxGrid1DBTableView1;
  // The window's own client: its requests say they accept "text/html, */*"
  // and name no content language.
  TClienteEDoc Cliente;

  // --- operations -------------------------------------------------------------------
  // Sets the module-wide NFS-e flag (non-zero: service invoices).
  static void setarTipoInutilizacao(double pnota_servico_eletronica);
  static double tipoInutilizacao();
  // The last accepted voiding's protocol and message, module-wide.
  static void setarProtocolo(const std::string& numero_protocolo);
  static void setarRetorno(const std::string& retorno_edoc);
  static const std::string& protocolo();
  static const std::string& retorno();

  void inutiliza();
  // One request and its evaluation; failures show the error box and end
  // normally (nothing raised).
  void enviarInutilizacao(const std::string& numeroInicial, const std::string& numeroFinal, double codigoEmpresa,
                          const std::string& serie, const std::string& justificativa);
  // Raises core::Exception with the reason when the reply is not an acceptance.
  static void validaException(const std::string& retorno);
  void validaRetornoInutilizacao(const std::string& retorno);

  // --- handlers -------------------------------------------------------------------------
  void FormShow(ui::TObject* Sender) override;
  void B_GravaClick(ui::TObject* Sender) override;
  void Q_inutilizacaoEdocAfterInsert(db::TDataSet& DataSet);
  // A row already started takes the new choice too, so that the stored
  // operation is the one on the screen.
  void cmbOperacaoChange(ui::TObject* Sender);
  void cmbOperacaoKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void cmbOperacaoKeyPress(ui::TObject* Sender, char32_t& Key);
};

}  // namespace nf::edoc
