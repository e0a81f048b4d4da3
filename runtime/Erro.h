// The error dialog TF_Erro, handler of every failure that a screen of the
// module leaves unhandled, and the accounting-inconsistency list that
// failures of the online accounting postings ("CTB_ONLINE") open instead.
//
// An internal error (core::EInternalError, a fault of the program) is shown
// as a bug report, core::InternalErrorReport, without asking the error
// package: the user is never told that a bug was their mistake.
//
// F_Erro lives from load to LibExit and is reused for every failure; its
// technical text keeps the last raw message until the next one. A failure
// that arrives while the dialog is already showing is written into the open
// dialog (its texts are replaced) instead of opening a second one.
#pragma once
#include <memory>
#include <string>

#include "runtime/BaseForms.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"

namespace nf {

class TF_Erro : public ui::TForm {
public:
  explicit TF_Erro(ui::TComponent* owner);
  ~TF_Erro() override;
  std::string className() const override { return "TF_Erro"; }

  ui::TImage* Image1;
  ui::TImage* Image2;
  ui::TMemo* Memo1;
  ui::TSpeedButton* SpeedButton1;
  ui::TPopupMenu* PopupMenu1;
  ui::TMenuItem* Copiarinformaestcnicas1;
  ui::TMenuItem* Fechar1;
  std::string sMensagemTecnica;

  // The application's exception handler. A failure inside it (the database
  // unreachable, the error package missing) propagates to the caller.
  void Translate(ui::TObject* Sender, const core::Exception& E);
  void SpeedButton1Click(ui::TObject* Sender);
  void Copiarinformaestcnicas1Click(ui::TObject* Sender);
};

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
public:
  explicit TF_ProcessarContabilizacaoInconsistencia(ui::TComponent* owner);
  ~TF_ProcessarContabilizacaoInconsistencia() override;
  std::string className() const override { return "TF_ProcessarContabilizacaoInconsistencia"; }

  ui::TSpeedButton* B_Imprime;
  ui::TcxGrid* cxGrid1;
  ui::TcxGridDBTableView* cxGrid1DBTableView1;
  db::TQuery Q_Inconsistencia;
  db::TDataSource DS_Inconsistencia;
  std::string sEmpresaContabil, sPeriodoContabil;
  // The printed list (A4) over Q_Inconsistencia, with the full error texts.
  report::TReport* Relatorio;
  report::TRLabel* pplbEmpresa;
  report::TRLabel* pplbPeriodo;
  // The footer's row-count format of the grid.
  std::string FooterFormat = "Total:,0";

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void B_ImprimeClick(ui::TObject* Sender);
  void RelatorioBeforePrint(ui::TObject* Sender);

private:
  void CriaRelatorio();
};

}  // namespace nf
