// TF_Inutilizacao_CTe ("Inutilização CTe"): voids a range of CT-e numbers of
// one series at the tax authority through the document manager's CT-e
// "inutiliza", stores the accepted range with its protocol in
// KORVA_FIS.CTE_INUTILIZACAO and lists the ranges already voided for the
// emitter.
//
// The manager's "Inutiliza" button creates it on the CT-e page, shows it
// modally and releases it. It keeps its own record (Q_inutilizacaoCTe, a new
// row from the show onward) and replaces the base's save: "&Inutilizar"
// asks, checks the entry and sends.
//
// The request travels with the company's manager credentials and the
// emitter's tax number: an emitter that does not belong to the company (its
// tax number's root differs from the company's) is refused before anything
// is sent.
#pragma once
#include <string>

#include "forms/DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"

namespace nf::edoc {

// The default emitter found for the chosen company (0 until one is found),
// and the last accepted voiding's protocol and message: module-wide values,
// replaced at the next use.
double& EmitenteDefaultCTe();
std::string& UltimoProtocoloInutilizacaoCTe();
std::string& UltimoRetornoInutilizacaoCTe();

class TF_Inutilizacao_CTe : public TF_DetailGrid5 {
public:
  explicit TF_Inutilizacao_CTe(ui::TComponent* owner);
  ~TF_Inutilizacao_CTe() override;
  std::string className() const override { return "TF_Inutilizacao_CTe"; }

  db::TQuery Q_inutilizacaoCTe, Q_Inutilizacoes, Q_Empresa, Q_BuscaEntidade;
  db::TUpdateSQL upd_inutilizacaoCTe;
  db::TDataSource DS_inutilizacaoCTe, DS_Inutilizacoes, DS_Empresa;

  ui::TPanel* PanelTopo;
  ui::TDBLookupComboBox* DBLookupComboBox1;
  ui::TNumEdit* edtEmitente;
  ui::TSpeedButton* sbEmitente;
  ui::TDBText* lblEmitente;
  ui::TDBEdit *edtSerie, *edtFaixaInicial, *edtFaixaFinal, *edtMotivo;
  ui::TcxGrid* cxGridInutilizacoes;
  ui::TcxGridDBTableView* cxGridInutilizacoesDBTableView1;

  void FormShow(ui::TObject* Sender) override;
  void B_GravaClick(ui::TObject* Sender) override;
  void inutiliza();
  void enviarInutilizacaoCTe(const std::string& numeroInicial, const std::string& numeroFinal, int empresa,
                             const std::string& serie, const std::string& motivo);
  void validaException(const std::string& retorno);
  void validaRetornoInutilizacao(const std::string& retorno);
  void setarProtocolo(const std::string& protocolo);
  void setarRetorno(const std::string& retorno);
  void atualizaGrid();
  void setarEmitenteDefault();
  void DBLookupComboBox1CloseUp(ui::TObject* Sender);
  void edtEmitenteExit(ui::TObject* Sender);
  void edtEmitenteKeyDown(ui::TObject* Sender, uint16_t& Key, ui::TShiftState Shift);
  void sbEmitenteClick(ui::TObject* Sender);
  void Q_inutilizacaoCTeAfterInsert(db::TDataSet& DataSet);
  void Q_inutilizacaoCTeBeforePost(db::TDataSet& DataSet);

private:
  void NovoRegistroInutilizacao();
  int EmpresaEscolhida() const;
};

}  // namespace nf::edoc
