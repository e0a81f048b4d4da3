// TF_eDocContingenciaEPEC ("Documentos em Contingência EPEC não
// Autorizados"): the NF-es of the manager's company issued in EPEC
// contingency that still wait for their authorisation, transmitted or
// regenerated and resolved in bulk through the manager form's NF-e resolve.
//
// The manager's alert button creates it (owned by the manager form, which
// must outlive it), shows it modally and releases it.
//
// A run ("&Transmitir"; "&Resolver" also rebuilds each invoice's NF-e data
// first):
//   IDLE --click--> RUNNING (buttons and grid edits off, vEnviandoSefaz set;
//        the ticked rows go to key lists 1 and 2; the resolve walks the
//        ticked rows of Q_Nota, each step counted in qtdEnvio up to
//        qtd_total) --always--> IDLE (buttons and edits back)
// Key list 2 keeps the documents processed while the window lives visible
// in the grid after they leave state "P".
//
// The rebuild of one invoice runs in the database's replication mode and
// leaves it on every path, success included.
#pragma once
#include <string>

#include "forms/DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

namespace nf::edoc {

class TF_eDocContingenciaEPEC : public TF_DetailGrid5 {
public:
  explicit TF_eDocContingenciaEPEC(ui::TComponent* owner);
  ~TF_eDocContingenciaEPEC() override;
  std::string className() const override { return "TF_eDocContingenciaEPEC"; }

  bool vEnviandoSefaz = false;
  int qtdEnvio = 0;

  db::TQuery Q_Nota;
  db::TDataSource DS_Nota;

  ui::TSpeedButton *b_Resolver, *b_localiza, *SpeedButton2;
  ui::TPanel* pnlSelecao;
  ui::TSpeedButton *b_SelecionarTodos, *b_DesmarcarTodos, *b_InverterSelecao, *btnExportaRomaneioExcel;
  ui::TPanel* pnlTotais;
  ui::TLabel *lblTransm, *lblTransmQTD, *lblAutorizados, *lblAutorizadosQTD, *lblErros, *lblErrosQTD;
  ui::TcxGrid* cxGrid1;
  ui::TcxGridDBTableView* cxGrid1DBTableView1;
  ui::TGroupBox* GroupBoxProgresso;  // "Progresso"
  ui::TRichEdit* RichProgresso;

  // One invoice's NF-e data rebuilt by the host's generation, in one block
  // that commits; the database's error goes on.
  static void regerarNFe(double id_nota_fiscal);
  // The block's text (parameter :p_id_nota_fiscal).
  static std::string SqlRegeracao();

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void B_GravaClick(ui::TObject* Sender) override;
  void b_ResolverClick(ui::TObject* Sender);
  void b_localizaClick(ui::TObject* Sender);
  void B_SairClick(ui::TObject* Sender) override;
  void SpeedButton2Click(ui::TObject* Sender);
  void b_SelecionarTodosClick(ui::TObject* Sender);
  void b_DesmarcarTodosClick(ui::TObject* Sender);
  void b_InverterSelecaoClick(ui::TObject* Sender);
  void btnExportaRomaneioExcelClick(ui::TObject* Sender);
  void Q_NotaAfterOpen(db::TDataSet& DataSet);
  void Q_NotaAfterScroll(db::TDataSet& DataSet);

private:
  void executar(bool regenerar);
  void abrirNotas();
  void marcar(int valor);  // 0 none, 1 all, 2 invert
  void exibirLog(const std::string& texto, ui::TColor cor);
  void habilitarEdicao(bool habilitar);
  int64_t Total(const char* campo) const;
};

}  // namespace nf::edoc
