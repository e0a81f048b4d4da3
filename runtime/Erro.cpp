// The error dialog and the accounting-inconsistency list.
#include "runtime/Erro.h"

#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf {

// --- TF_Erro -------------------------------------------------------------------

TF_Erro::TF_Erro(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "F_Erro";
  SetCaption("Mensagem");
  // Without a border there is no title bar to close the dialog by, so SpeedButton1 and the popup
  // menu of Memo1 offer the ways out.
  BorderStyle = ui::TFormBorderStyle::bsNone;
  Position = ui::TPosition::poScreenCenter;
  Image1 = ui::Place<ui::TImage>(*this, this, "Image1");
  Image1->Align = ui::TAlign::alClient;
  Image1->Stretch = true;
  Image2 = ui::Place<ui::TImage>(*this, this, "Image2");
  PopupMenu1 = ui::Place<ui::TPopupMenu>(*this, nullptr, "PopupMenu1");
  Copiarinformaestcnicas1 = PopupMenu1->AddItem("Copiarinformaestcnicas1", "Copiar informações técnicas");
  Fechar1 = PopupMenu1->AddItem("Fechar1", "Fechar", "Enter");
  Memo1 = ui::Place<ui::TMemo>(*this, this, "Memo1");
  Memo1->ReadOnly = true;
  Memo1->Font.Color = ui::clNavy;
  Memo1->PopupMenu = PopupMenu1;
  SpeedButton1 = ui::Place<ui::TSpeedButton>(*this, this, "SpeedButton1");
  SpeedButton1->SetCaption("&OK");
  SpeedButton1->Flat = true;
  SpeedButton1->Font.Color = ui::clNavy;
  SpeedButton1->Font.Style = ui::fsBold;

  SpeedButton1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
  Fechar1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };
  Copiarinformaestcnicas1->OnClick = [this](ui::TObject* s) { Copiarinformaestcnicas1Click(s); };
}

TF_Erro::~TF_Erro() {
  // The comparison leaves the global alone when it holds another instance. LiberaObjetosGlobais
  // sets F_Erro to null before it frees the form, so on that path there is nothing left to clear.
  if (F_Erro == this) F_Erro = nullptr;
}

void TF_Erro::Translate(ui::TObject*, const core::Exception& E) {
  const std::string mensagem = E.Message();
  // The type is tested before the text, so an internal error whose message happens to contain
  // CTB_ONLINE still goes to the memo and not to the inconsistency list.
  if (auto* interno = dynamic_cast<const core::EInternalError*>(&E)) {
    // A bug of the program: no wording of the error package applies, and
    // the user is not told that what they did was wrong.
    sMensagemTecnica = mensagem;
    Memo1->SetText(core::InternalErrorReport(*interno));
    if (Visible()) return;
    SetModalResult(ui::mrNone);
    ShowModal();
    return;
  }
  if (mensagem.find("CTB_ONLINE") == std::string::npos) {
    // The raw message is stored before the query runs, so it is already kept if the lookup throws
    // and the exception leaves Translate.
    sMensagemTecnica = mensagem;
    std::string texto;
    {
      // The inner block ends the life of q before ShowModal, so the query is not held while the
      // user reads the message.
      db::TQuery q;
      consulta::Prepara(q, "Q_Erro");
      q.SQL.Add("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual");
      // The message is bound as a parameter instead of being joined into the SQL, so quotes in an
      // error text cannot break the statement.
      q.ParamByName("1").SetAsString(mensagem);
      q.Open();
      texto = q.FieldByName("mensagem").AsString();
    }
    Memo1->SetText(texto);
    if (Visible()) return;  // already showing: the open dialog now holds this failure
    // The form is reused, and the last click on OK left mrOk in it; the result is cleared so that
    // the new modal run starts without an answer.
    SetModalResult(ui::mrNone);
    ShowModal();
    return;
  }

  {
    db::TQuery q;
    consulta::Prepara(q);
    // This runs before zera is set up: if the call throws, the guard does not exist yet and its
    // clean-up block is not run.
    q.SQL.Add(std::string("BEGIN") + "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;" + "END;");
    q.ExecSQL();
  }
  // However the list ends: the form released first, then the table emptied.
  core::ScopeGuard zera([] {
    db::TQuery q;
    consulta::Prepara(q);
    q.SQL.Add(std::string("BEGIN") + "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
              "  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;");
    q.ExecSQL();
  });
  // Locals are destroyed in reverse order, so the form has to be declared after zera; swapping the
  // two would run the clean-up before the form is released.
  ui::Owned<TF_ProcessarContabilizacaoInconsistencia> form(
      ui::Create<TF_ProcessarContabilizacaoInconsistencia>(ui::Application()), ui::ReleaseLater);
  // Closing first makes Open run the select again, which picks up the rows just written.
  form->Q_Inconsistencia.Close();
  form->Q_Inconsistencia.Open();
  // With no rows the list is not shown, but zera still runs on the way out.
  if (!form->Q_Inconsistencia.IsEmpty()) form->ShowModal();
}

void TF_Erro::SpeedButton1Click(ui::TObject*) { SetModalResult(ui::mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click(ui::TObject*) {
  // Each line ended by a line break, the memo's text as it stands.
  std::string memo = Memo1->Text();
  // One trailing line break is cut because the next statement adds its own: "Erro\r\n" has 6
  // characters, is cut to 4 and ends with a single break again. The length test comes first since
  // size() is unsigned, and size() - 2 on a shorter text would wrap around.
  if (memo.size() >= 2 && memo.compare(memo.size() - 2, 2, "\r\n") == 0) memo.resize(memo.size() - 2);
  ui::Application()->ClipboardText = "****** Mensagem Exibida ******\r\n" + memo + "\r\n" + "\r\n" +
                                     "****** Mensagem Técnica ******\r\n" + sMensagemTecnica + "\r\n";
}

// --- TF_ProcessarContabilizacaoInconsistencia --------------------------------------

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::TComponent* owner)
    : TF_Single_Form5(owner) {
  Name = "F_ProcessarContabilizacaoInconsistencia";
  SetCaption("Inconsistências Contábeis");
  BorderIcons = ui::biSystemMenu | ui::biMinimize | ui::biMaximize;
  B_Imprime = NewToolButton(*this, *ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
  B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };

  // The query is set up here but not opened; Translate opens it once the inconsistencies are
  // written. The grid and the report both read this one object.
  consulta::Prepara(Q_Inconsistencia, "Q_Inconsistencia");
  Q_Inconsistencia.SQL.Add("select i.*,");
  // The grid shows this cut of 250 characters, while i.* also brings the whole descricao_erro,
  // which the report prints.
  Q_Inconsistencia.SQL.Add("       substr(i.descricao_erro, 1, 250) descricao");
  Q_Inconsistencia.SQL.Add("  from korva_fis.inconsistencia_contabilizacao i");
  Q_Inconsistencia.SQL.Add("order by i.data,");
  Q_Inconsistencia.SQL.Add("         i.especie");
  DS_Inconsistencia.Name = "DS_Inconsistencia";
  DS_Inconsistencia.SetDataSet(&Q_Inconsistencia);

  cxGrid1 = ui::Place<ui::TcxGrid>(*this, this, "cxGrid1");
  cxGrid1->Align = ui::TAlign::alClient;
  cxGrid1DBTableView1 = ui::Place<ui::TcxGridDBTableView>(*this, nullptr, "cxGrid1DBTableView1");
  cxGrid1->ActiveView = cxGrid1DBTableView1;
  cxGrid1DBTableView1->SetDataSource(&DS_Inconsistencia);
  struct Col { const char* name; const char* field; const char* caption; };
  for (const Col& c : {Col{"cxGrid1DBTableView1CODIGO_EMPRESA", "CODIGO_EMPRESA", "Empresa"},
                       Col{"cxGrid1DBTableView1DATA", "DATA", "Data"},
                       Col{"cxGrid1DBTableView1CHAVE", "CHAVE", "Chave"},
                       Col{"cxGrid1DBTableView1ESPECIE", "ESPECIE", "Espécie"},
                       Col{"cxGrid1DBTableView1DOCUMENTO", "DOCUMENTO", "Documento"},
                       Col{"cxGrid1DBTableView1DESCRICAO", "DESCRICAO", "Descrição"}})
    cxGrid1DBTableView1->CreateColumn(c.name, c.field, c.caption);
  CriaRelatorio();
}

void TF_ProcessarContabilizacaoInconsistencia::CriaRelatorio() {
  using namespace report;
  Relatorio = ui::Create<TReport>(this);
  Relatorio->Name = "Relatorio";
  Relatorio->Title = "Relação Inconsistências Contabilização";
  Relatorio->SetDataSet(&Q_Inconsistencia);
  const double largura = Relatorio->Page.ContentWidth();
  auto rotulo = [](TBand* b, const std::string& nome, const std::string& texto, double left, double top,
                   uint8_t estilo = 0) {
    auto* l = b->Add<TRLabel>(nome);
    l->Caption = texto;
    l->Left = left;
    l->Top = top;
    l->Height = 16;
    l->Font.Size = 8;
    l->Font.Style = estilo;
    return l;
  };
  auto linha = [&](TBand* b, const std::string& nome, double top) {
    auto* s = b->Add<TRShape>(nome);
    s->Shape = TShapeType::stHorLine;
    s->Top = top;
    s->Width = largura;
    s->Height = 2;
  };

  // Columns: title, field, left edge, width.
  struct Coluna { const char* titulo; const char* campo; double left, width; };
  // Each left edge is the previous left plus its width plus a gap of 4: 0 + 50 + 4 = 54, then 54 +
  // 50 + 4 = 108. The last column takes what remains of the page, so a change to one width has to
  // be carried through the edges after it, including both 556 values.
  const Coluna colunas[] = {{"Empresa", "CODIGO_EMPRESA", 0, 50},   {"Espécie", "ESPECIE", 54, 50},
                            {"Documento", "DOCUMENTO", 108, 80},   {"Descrição", "DESCRICAO_ERRO", 192, 290},
                            {"Data", "DATA", 486, 66},             {"Chave", "CHAVE", 556, largura - 556}};

  // The band height of 86 follows from its rows: title 0 to 22, company 28 to 44, period 46 to 62,
  // column titles 66 to 82, and the line from 83 to 85.
  TBand* cabecalho = Relatorio->AddBand(TBandType::btPageHeader, "ppHeaderBand1", 86);
  auto* titulo = rotulo(cabecalho, "ppLabelTitulo", "Relação Inconsistências Contabilização", 0, 0, ui::fsBold);
  titulo->AutoSize = false;
  titulo->AlignToBand = true;
  titulo->Alignment = ui::TAlignment::taCenter;
  titulo->Font.Size = 12;
  titulo->Height = 22;
  rotulo(cabecalho, "ppLabelEmpresa", "Empresa:", 0, 28, ui::fsBold);
  pplbEmpresa = rotulo(cabecalho, "pplbEmpresa", "", 60, 28);
  rotulo(cabecalho, "ppLabelPeriodo", "Período:", 0, 46, ui::fsBold);
  pplbPeriodo = rotulo(cabecalho, "pplbPeriodo", "", 60, 46);
  for (const Coluna& c : colunas) {
    auto* l = rotulo(cabecalho, std::string("ppTitulo") + c.campo, c.titulo, c.left, 66, ui::fsBold);
    l->AutoSize = false;
    l->Width = c.width;
  }
  linha(cabecalho, "ppLineCabecalho", 83);

  TBand* detalhe = Relatorio->AddBand(TBandType::btDetail, "ppDetailBand1", 16);
  for (const Coluna& c : colunas) {
    // The full error text gets a TRDBMemo, the other fields a plain TRDBText. The memo type
    // derives from the text type, so the settings below serve both.
    TRDBText* t = std::string(c.campo) == "DESCRICAO_ERRO" ? detalhe->Add<TRDBMemo>("ppDBMemoDescricao")
                                                           : detalhe->Add<TRDBText>(std::string("ppDB") + c.campo);
    t->DataField = c.campo;
    t->Left = c.left;
    t->Top = 1;
    t->Width = c.width;
    t->Height = 14;
    t->Font.Size = 8;
  }

  TBand* rodape = Relatorio->AddBand(TBandType::btPageFooter, "ppFooterBand1", 22);
  linha(rodape, "ppLineRodape", 0);
  rotulo(rodape, "ppLabelProduto", "Tramonta ERP", 0, 5);
  rotulo(rodape, "ppLabelEmissao", "Emissão:", 420, 5);
  auto* emissao = rodape->Add<TRSysData>("ppSystemVariableEmissao");
  emissao->Data = TSysDataKind::sdDateTime;
  emissao->Left = 466;
  emissao->Top = 5;
  emissao->Font.Size = 8;
  rotulo(rodape, "ppLabelPagina", "Pag.:", 630, 5);
  auto* pagina = rodape->Add<TRSysData>("ppSystemVariablePagina");
  pagina->Data = TSysDataKind::sdPageNumber;
  pagina->Alignment = ui::TAlignment::taRightJustify;
  pagina->Left = 660;
  pagina->Width = largura - 660;
  pagina->Top = 5;
  pagina->Font.Size = 8;

  Relatorio->BeforePrint = [this](TReport&) { RelatorioBeforePrint(Relatorio); };
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
  // The report and the grid view are set up with this form as owner, while the query and data
  // source are members, which C++ destroys before the base class part runs. Detaching here keeps
  // the components from reaching a query, data source or handler target that is already gone.
  Relatorio->BeforePrint = nullptr;
  Relatorio->SetDataSet(nullptr);
  cxGrid1DBTableView1->SetDataSource(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(ui::TObject* Sender) {
  TF_Single_Form5::FormCreate(Sender);
  // Company and period are read once, when the form is created, and kept as text;
  // RelatorioBeforePrint copies them into the labels when the report prints.
  sEmpresaContabil = RetornaNomeEmpresa(RetornaEmpresa().AsFloat());
  core::TDateTime hoje = RetornaDataServidor();
  std::string inicio = core::DateToStr(hoje);
  sPeriodoContabil = inicio + " a " + core::DateToStr(RetornaDataServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(ui::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(ui::TObject*) {
  Relatorio->DeviceType = "Printer";
  Relatorio->Print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(ui::TObject*) {
  pplbEmpresa->Caption = sEmpresaContabil;
  pplbPeriodo->Caption = sPeriodoContabil;
}

}  // namespace nf
