// nfhost's console boxes and forms: answered beforehand, at a terminal, or
// not at all.
#include <sstream>

#include <gtest/gtest.h>

#include "host/ConsoleUi.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "testkit/Raised.h"
#include "testkit/ScriptedUi.h"

using namespace ui;

namespace {

// Drives the console's dialog service and modal host through the ordinary ui calls and compares
// what they print with exact transcripts. A test adds prepared answers, calls Console to install
// both services over the same answers, output and input, then opens boxes with MessageDlg or runs
// the shared form with ShowModal. Answers are looked up by the box's text or the form's name; the
// terminal stream, when there is one, supplies what they leave open. The services work on the
// fixture's own members, so TearDown has to take them out of use before those members go.
class ConsoleUi : public testkit::UiTest {
protected:
  void SetUp() override {
    testkit::UiTest::SetUp();
    form = Create<TForm>(Application());
    form->Name = "F_Teste";
    form->SetCaption("Teste");
    ok = Place<TButton>(*form, form, "B_OK");
    ok->SetCaption("&OK");
    // A click on this button gives the form a modal result and so ends ShowModal; B_Contar has
    // none, so its clicks leave the form open for the next action.
    ok->ModalResult = mrOk;
    contar = Place<TButton>(*form, form, "B_Contar");
    contar->SetCaption("&Contar");
    contar->OnClick = [this](TObject*) { ++cliques; };
    auto* off = Place<TButton>(*form, form, "B_Desligado");
    off->SetCaption("Desligado");
    // A disabled button is still listed in the component tree, marked [disabled], but it is not
    // offered as an answer.
    off->SetEnabled(false);
  }
  // The base fixture's services go back first, because the console ones write to out and read
  // answers, which die with this object. The form is freed before the base class tears down what
  // it was created under.
  void TearDown() override {
    SetDialogService(dialogs);
    SetModalHost(host);
    form->Free();
    testkit::UiTest::TearDown();
  }
  // A null terminal means there is nobody to ask. Both services read the same stream, so a box and
  // a form opened one after the other consume its lines in that order. It may be called again to
  // change the stream, which must outlive the boxes and forms that read it.
  void Console(std::istream* terminal) {
    SetDialogService(std::make_shared<nfhost::ConsoleDialogService>(out, answers, terminal));
    SetModalHost(std::make_shared<nfhost::ConsoleModalHost>(out, answers, terminal));
  }
  // The installed services see later changes to this object: tests add to it, or assign a fresh
  // one, without calling Console again.
  nfhost::ConsoleAnswers answers;
  // Text piles up over all boxes and runs of a test; a test that wants only the latest part
  // empties it with str("").
  std::ostringstream out;
  TForm* form = nullptr;
  TButton* ok = nullptr;
  TButton* contar = nullptr;
  int cliques = 0;
};

TEST_F(ConsoleUi, GivenAnswersNameButtonsByCaptionInEitherLanguage) {
  // Case is ignored and so is the "&" of a caption: "não" picks Não, and "ok" below picks "&OK".
  // "Yes" picks Sim, since a standard button also answers to its English name.
  answers.Add("Deseja excluir registro?=não");
  answers.Add("Continuar? a=b=Yes");  // the last "=" separates
  answers.Add("F_Teste=ok");
  Console(nullptr);
  EXPECT_EQ(mrNo, MessageDlg("Deseja excluir registro?", TMsgDlgType::mtConfirmation, mbYesNo));
  EXPECT_EQ(mrYes, MessageDlg("Continuar? a=b", TMsgDlgType::mtConfirmation, mbYesNo));
  EXPECT_EQ(mrOk, form->ShowModal());
  // Unlike a message box, a file dialog with neither an answer nor a terminal does not raise:
  // Execute returns false, as if cancelled, and the output says how to answer it.
  TOpenDialog od(nullptr);
  od.Title = "Arquivo";
  EXPECT_FALSE(od.Execute());
  // The transcript shows the button's own caption, not the spelling of the answer: "Yes" was given
  // and Sim is printed. The form's result appears as a number, 1 for mrOk.
  EXPECT_EQ(out.str(),
            "[Confirmation] Deseja excluir registro? (Sim, Não) -> Não\n"
            "[Confirmation] Continuar? a=b (Sim, Não) -> Sim\n"
            "[Form] F_Teste \"Teste\"\n"
            "  B_OK (TButton) \"&OK\"\n"
            "  B_Contar (TButton) \"&Contar\"\n"
            "  B_Desligado (TButton) \"Desligado\" [disabled]\n"
            "  -> click \"&OK\"\n"
            "  -> modal result 1\n"
            "[File dialog] Arquivo -> cancelled (answer it at a terminal or give --answer \"Arquivo=PATH\")\n");
}

TEST_F(ConsoleUi, WithoutATerminalABoxWithoutAnAnswerFailsAndAFormIsClosed) {
  Console(nullptr);
  EXPECT_EQ(testkit::Raised<core::Exception>(
                [] { MessageDlg("Gravar alterações?", TMsgDlgType::mtConfirmation, mbYesNoCancel); }),
            "No answer to the message box \"Gravar alterações?\" (buttons: Sim, Não, Cancelar): answer it at a "
            "terminal or give --answer \"Gravar alterações?=BUTTON\"");
  // The form has no answer either, yet it raises nothing: it closes with mrCancel so that the code
  // that opened it can unwind.
  EXPECT_EQ(mrCancel, form->ShowModal());
  // The command is stopping: the first failure stays, and is raised again.
  EXPECT_EQ(answers.Failure(),
            "No answer to the message box \"Gravar alterações?\" (buttons: Sim, Não, Cancelar): answer it at a "
            "terminal or give --answer \"Gravar alterações?=BUTTON\"");
  // A fresh object also drops the recorded failure, which would otherwise be raised again in place
  // of the message expected next.
  answers = nfhost::ConsoleAnswers();
  answers.Add("Gravar alterações?=Talvez");
  answers.Add("F_Teste=Desligado");
  EXPECT_EQ(testkit::Raised<core::Exception>(
                [] { MessageDlg("Gravar alterações?", TMsgDlgType::mtConfirmation, mbYesNoCancel); }),
            "The answer \"Talvez\" to the message box \"Gravar alterações?\" is none of its buttons: Sim, Não, Cancelar");
  answers = nfhost::ConsoleAnswers();
  // Desligado is a real caption on the form, but the button is disabled, so the answer is refused
  // and the message lists only OK and Contar.
  answers.Add("F_Teste=Desligado");
  EXPECT_EQ(testkit::Raised<core::Exception>([this] { form->ShowModal(); }),
            "The answer \"Desligado\" to the form F_Teste is none of its buttons: OK, Contar");
  // An answer without "=" is refused when it is added, before any box or form could ask for it.
  EXPECT_EQ(testkit::Raised<core::Exception>([this] { answers.Add("sem sinal de igual"); }),
            "An answer is written TEXT=BUTTON: \"sem sinal de igual\"");
}

TEST_F(ConsoleUi, AtATerminalThePersonAnswersBoxesAndClicksButtonsUntilTheFormEnds) {
  // The box takes the first two lines: "Talvez" is refused and asked again, "cancelar" picks
  // Cancelar. The form takes the other four: "contar" clicks, "nada" is refused, "&Contar" clicks
  // again and "OK" ends the run, which makes two clicks.
  std::istringstream terminal("Talvez\ncancelar\ncontar\nnada\n&Contar\nOK\n");
  Console(&terminal);
  EXPECT_EQ(mrCancel, MessageDlg("Gravar alterações?", TMsgDlgType::mtConfirmation, mbYesNoCancel));
  EXPECT_EQ(mrOk, form->ShowModal());
  EXPECT_EQ(cliques, 2);
  // Prompts end without a line break, since at a real terminal the person's Enter supplies it;
  // here the next output follows on the same line. Clicks typed at the terminal are not echoed
  // with "-> click", as prepared ones are.
  EXPECT_EQ(out.str(),
            "[Confirmation] Gravar alterações? (Sim, Não, Cancelar)\n"
            "Button (Sim, Não, Cancelar): \"Talvez\" is not a button of this box.\n"
            "Button (Sim, Não, Cancelar):  -> Cancelar\n"
            "[Form] F_Teste \"Teste\"\n"
            "  B_OK (TButton) \"&OK\"\n"
            "  B_Contar (TButton) \"&Contar\"\n"
            "  B_Desligado (TButton) \"Desligado\" [disabled]\n"
            "Click (OK, Contar; Enter closes): "
            "Click (OK, Contar; Enter closes): \"nada\" is not a button of this form.\n"
            "Click (OK, Contar; Enter closes): "
            "Click (OK, Contar; Enter closes): "
            "  -> modal result 1\n");
  // Enter, or the end of the input, closes the form; a box then has no answer.
  std::istringstream fim("\n");
  Console(&fim);
  // The only line is empty and closes the form. The stream is then used up, so the box that
  // follows fails with "the input ended" instead of the message for a missing terminal.
  EXPECT_EQ(mrCancel, form->ShowModal());
  EXPECT_EQ(testkit::Raised<core::Exception>([] { MessageDlg("Sair?", TMsgDlgType::mtConfirmation, mbYesNo); }),
            "No answer to the message box \"Sair?\": the input ended");
}

TEST_F(ConsoleUi, ABoxWithACheckBoxTakesItsButtonAndItsCheckFromAnswersOrTheTerminal) {
  // The flag goes in as the check box's first state and comes back as its final one, so each call
  // below sets or checks it around the question.
  auto pergunta = [](bool& marcado) {
    return MessageDlgCheck("Reimprimir?", "Reimpressão", TMsgDlgType::mtConfirmation, mbYesNo, "Modo Rascunho.",
                           marcado);
  };
  answers.Add("Reimprimir?=Sim");
  // The check box is answered under its own caption, apart from the box's question, with 1 for
  // checked and 0 for unchecked.
  answers.Add("Modo Rascunho.=0");
  Console(nullptr);
  bool marcado = true;
  EXPECT_EQ(mrYes, pergunta(marcado));
  EXPECT_FALSE(marcado);
  EXPECT_EQ(out.str(),
            "[Confirmation] Reimpressão: Reimprimir? (Sim, Não) -> Sim\n"
            "[Check box] Modo Rascunho. [x] -> [ ]\n");
  // Without an answer for it the check box keeps its state; at a terminal
  // Enter keeps it too.
  answers = nfhost::ConsoleAnswers();
  answers.Add("Reimprimir?=Não");
  Console(nullptr);
  marcado = true;
  EXPECT_EQ(mrNo, pergunta(marcado));
  EXPECT_TRUE(marcado);
  answers = nfhost::ConsoleAnswers();
  // The first question takes three lines: "sim" for the button, "talvez", which is refused and
  // asked again, and "0", which clears the check. The second takes "não" and the empty line, which
  // leaves the check as it was, false.
  std::istringstream terminal("sim\ntalvez\n0\nnão\n\n");
  Console(&terminal);
  marcado = true;
  EXPECT_EQ(mrYes, pergunta(marcado));
  EXPECT_FALSE(marcado);
  EXPECT_EQ(mrNo, pergunta(marcado));
  EXPECT_FALSE(marcado);
  answers = nfhost::ConsoleAnswers();
  answers.Add("Reimprimir?=Sim");
  answers.Add("Modo Rascunho.=talvez");
  Console(nullptr);
  // The same word that is asked again at a terminal raises here, because a prepared answer cannot
  // be corrected.
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { pergunta(marcado); }),
            "The answer \"talvez\" to the check box \"Modo Rascunho.\" is neither 1 nor 0");
}

// A memo's lines are what a window says (the error window's message): they
// are printed under it.
TEST_F(ConsoleUi, AWindowsMemoIsPrintedWithItsLines) {
  auto* memo = Place<TMemo>(*form, form, "Memo1");
  memo->SetText("A carta de correção eletrônica não está disponível.\r\nSegunda linha");
  // An empty memo gets its line in the component tree and no "|" lines beneath it.
  Place<TMemo>(*form, form, "MemoVazio");
  answers.Add("F_Teste=OK");
  Console(nullptr);
  EXPECT_EQ(mrOk, form->ShowModal());
  EXPECT_EQ(out.str(),
            "[Form] F_Teste \"Teste\"\n"
            "  B_OK (TButton) \"&OK\"\n"
            "  B_Contar (TButton) \"&Contar\"\n"
            "  B_Desligado (TButton) \"Desligado\" [disabled]\n"
            "  Memo1 (TMemo)\n"
            "    | A carta de correção eletrônica não está disponível.\n"
            "    | Segunda linha\n"
            "  MemoVazio (TMemo)\n"
            "  -> click \"&OK\"\n"
            "  -> modal result 1\n");
}

// A form's answer may run several actions in order: buttons and check boxes
// by caption, "#N" for a row of its grid; the grid and the new lines of its
// log are printed when they change.
TEST_F(ConsoleUi, AFormsAnswerRunsItsActionsInOrderAndShowsWhatChanged) {
  TMemoryGridData dados({"NOME"});
  dados.AddRow({std::string("Ana")});
  dados.AddRow({std::string("Bruno")});
  auto* grade = Place<TDBGrid>(*form, form, "DBGrid1");
  grade->SetData(&dados);
  grade->AddColumn("NOME", "Nome");
  auto* marca = Place<TCheckBox>(*form, form, "CkbTodos");
  marca->SetCaption("Todos");
  auto* log = Place<TRichEdit>(*form, form, "RichLog");
  // Replaces the fixture's handler. The logged name comes from the grid's current record, so it
  // shows whether the row was picked before the click ran.
  contar->OnClick = [&](TObject*) {
    ++cliques;
    log->AddLine("clique " + std::to_string(cliques) + " em " + core::VarToStr(dados.Value(dados.CurrentRecord(), "NOME")));
  };
  answers.Add("F_Teste=todos;#2;Contar;OK;Contar");
  Console(nullptr);
  EXPECT_EQ(mrOk, form->ShowModal());
  EXPECT_TRUE(marca->Checked());
  EXPECT_EQ(cliques, 1);  // the run ended at OK
  // The grid is printed once when the form opens and again after "#2" moves the ">" mark. The
  // clicks that leave it alone do not print it, and the log adds only its new line.
  EXPECT_EQ(out.str(),
            "[Form] F_Teste \"Teste\"\n"
            "  B_OK (TButton) \"&OK\"\n"
            "  B_Contar (TButton) \"&Contar\"\n"
            "  B_Desligado (TButton) \"Desligado\" [disabled]\n"
            "  DBGrid1 (TDBGrid)\n"
            "  CkbTodos (TCheckBox) \"Todos\"\n"
            "  RichLog (TRichEdit)\n"
            "  DBGrid1 (2 rows):\n"
            "     Nome\n"
            "  > #1 Ana\n"
            "    #2 Bruno\n"
            "  -> click \"Todos\"\n"
            "  -> row #2\n"
            "  DBGrid1 (2 rows):\n"
            "     Nome\n"
            "    #1 Ana\n"
            "  > #2 Bruno\n"
            "  -> click \"&Contar\"\n"
            "  RichLog: clique 1 em Bruno\n"
            "  -> click \"&OK\"\n"
            "  -> modal result 1\n");
  // A later answer for the same name takes the place of the earlier one: the run uses "#3", and
  // the grid has two rows.
  answers.Add("F_Teste=#3");
  form->SetModalResult(mrNone);
  EXPECT_EQ(testkit::Raised<core::Exception>([this] { form->ShowModal(); }),
            "The answer \"#3\" to the form F_Teste names no row of its grid");
  // At a terminal the same actions, one a line.
  std::istringstream terminal("#1\nTodos\nContar\n\n");
  answers = nfhost::ConsoleAnswers();
  // Without this the searches below could match text left by the earlier runs.
  out.str("");
  Console(&terminal);
  form->SetModalResult(mrNone);
  EXPECT_EQ(mrCancel, form->ShowModal());
  EXPECT_FALSE(marca->Checked());
  EXPECT_NE(out.str().find("Click (OK, Contar, Todos; #N picks a row; Enter closes): "), std::string::npos);
  EXPECT_NE(out.str().find("  RichLog: clique 2 em Ana\n"), std::string::npos);
}

// A log cleared by an action and written again, longer than before (the
// manager's send, then its resolve), shows every line of its new text.
TEST_F(ConsoleUi, ALogClearedAndWrittenAgainShowsAllItsNewLines) {
  auto* log = Place<TRichEdit>(*form, form, "RichLog");
  log->AddLine("envio 1");
  contar->OnClick = [&](TObject*) {
    // The log goes from one line to three. Going by the number of lines alone, "resolve 1" would
    // pass for a line already shown and only the other two would be printed.
    log->Clear();
    for (const char* l : {"resolve 1", "resolve 2", "resolve 3"}) log->AddLine(l);
  };
  answers.Add("F_Teste=Contar;OK");
  Console(nullptr);
  EXPECT_EQ(mrOk, form->ShowModal());
  const std::string s = out.str();
  EXPECT_NE(s.find("  RichLog: envio 1\n  -> click \"&Contar\"\n"
                   "  RichLog: resolve 1\n  RichLog: resolve 2\n  RichLog: resolve 3\n"),
            std::string::npos)
      << s;
}

// A table view (the events window's grid) shows its rows in the view's order
// and takes "#N" like a grid.
TEST_F(ConsoleUi, ATableViewIsShownAndItsRowsPickedLikeAGrid) {
  TMemoryGridData dados({"TIPO", "PROTOCOLO"});
  dados.AddRow({std::string("Cancelamento"), std::string("1352")});
  dados.AddRow({std::string("Carta de Correção"), std::string("1353")});
  auto* grade = Place<TcxGrid>(*form, form, "cxGridEventos");
  // The view has no parent and is reached through the grid's ActiveView, so its rows are printed,
  // and picked, under the grid's name.
  auto* vista = Place<TcxGridDBTableView>(*form, nullptr, "cxGridEventosDBTableView");
  vista->SetData(&dados);
  grade->ActiveView = vista;
  vista->CreateColumn("cxTipo", "TIPO", "Evento");
  // A hidden column is left out of the printed table: two columns read PROTOCOLO, but the heading
  // shows Protocolo once.
  vista->CreateColumn("cxProtocolo", "PROTOCOLO", "Protocolo")->Visible = false;
  vista->CreateColumn("cxProtocolo2", "PROTOCOLO", "Protocolo");
  answers.Add("F_Teste=#2;OK");
  Console(nullptr);
  EXPECT_EQ(mrOk, form->ShowModal());
  // Rows are numbered from 1 on the console and from 0 in the data, so "#2" is record 1.
  EXPECT_EQ(dados.CurrentRecord(), 1);
  EXPECT_EQ(out.str(),
            "[Form] F_Teste \"Teste\"\n"
            "  B_OK (TButton) \"&OK\"\n"
            "  B_Contar (TButton) \"&Contar\"\n"
            "  B_Desligado (TButton) \"Desligado\" [disabled]\n"
            "  cxGridEventos (TcxGrid)\n"
            "  cxGridEventos (2 rows):\n"
            "     Evento | Protocolo\n"
            "  > #1 Cancelamento | 1352\n"
            "    #2 Carta de Correção | 1353\n"
            "  -> row #2\n"
            "  cxGridEventos (2 rows):\n"
            "     Evento | Protocolo\n"
            "    #1 Cancelamento | 1352\n"
            "  > #2 Carta de Correção | 1353\n"
            "  -> click \"&OK\"\n"
            "  -> modal result 1\n");
  answers.Add("F_Teste=#3");
  EXPECT_EQ(testkit::Raised<core::Exception>([this] { form->ShowModal(); }),
            "The answer \"#3\" to the form F_Teste names no row of its grid");
}

// A person types into edits, memos and combos ("Name=text", or the caption
// of the edit's label), at a terminal or in a given answer, and tells apart
// two buttons with one caption by their number.
TEST_F(ConsoleUi, FieldsAreFilledByNameOrLabelAndEqualCaptionsAreNumbered) {
  auto* data = Place<TEdit>(*form, form, "Edit_DataIni");
  auto* rotulo = Place<TLabel>(*form, form, "Label1");
  rotulo->SetCaption("Justificativa:");
  auto* justificativa = Place<TMemo>(*form, form, "MemoJustificativa");
  // This link lets the memo be filled as "Justificativa=...": the label's caption stands for the
  // control, without its closing colon.
  rotulo->FocusControl = justificativa;
  auto* combo = Place<TComboBox>(*form, form, "CbModelo");
  // A combo of this style takes only its own items. "ct-e" matches CT-e whatever the case and
  // selects index 1; an unknown text is refused.
  combo->Style = TComboBoxStyle::csDropDownList;
  combo->Items.Add("NF-e");
  combo->Items.Add("CT-e");
  std::vector<std::string> clicados;
  for (const char* nome : {"btnObsItem", "btnObsNota"}) {
    auto* b = Place<TButton>(*form, form, nome);
    // Two buttons with one caption are told apart by a number in the order they were placed: [1]
    // is btnObsItem, [2] is btnObsNota.
    b->SetCaption("Observações");
    b->OnClick = [&clicados, nome](TObject*) { clicados.push_back(nome); };
  }
  // The form's name ends at the first "=" here; the rest is cut at each ";" into actions, and a
  // field action has an "=" of its own between name and text.
  answers.Add("F_Teste=Edit_DataIni=01/12/2026;Justificativa=Cliente desistiu da compra;CbModelo=ct-e;"
              "Observações [2];OK");
  Console(nullptr);
  EXPECT_EQ(mrOk, form->ShowModal());
  EXPECT_EQ(data->Text(), "01/12/2026");
  // The typed text becomes one memo line, and the text of the lines ends each line with a line
  // break.
  EXPECT_EQ(justificativa->Lines.Text(), "Cliente desistiu da compra\r\n");
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(clicados, std::vector<std::string>{"btnObsNota"});
  EXPECT_NE(out.str().find("  -> MemoJustificativa = \"Cliente desistiu da compra\"\n"), std::string::npos);

  // MDF-e is no item of the combo, and the bare caption "Observações" fits two buttons, so both
  // are refused and the prompt returns. The button's component name and the numbered caption each
  // click btnObsItem, giving two entries, and the empty line closes the form.
  std::istringstream terminal("CbModelo=MDF-e\nEdit_DataIni=02/12/2026\nObservações\nbtnObsItem\nObservações [1]\n\n");
  answers = nfhost::ConsoleAnswers();
  out.str("");
  clicados.clear();
  Console(&terminal);
  form->SetModalResult(mrNone);
  EXPECT_EQ(mrCancel, form->ShowModal());
  EXPECT_EQ(data->Text(), "02/12/2026");
  EXPECT_EQ(clicados, (std::vector<std::string>{"btnObsItem", "btnObsItem"}));
  EXPECT_NE(out.str().find("\"MDF-e\" is none of the items of CbModelo: NF-e, CT-e\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Click (OK, Contar, Observações [1], Observações [2]; Name=text fills a field; "
                           "Enter closes): "),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("\"Observações\" is not a button of this form.\n"), std::string::npos);
}

// A combo over a dataset (the browser's company box) is filled by the text it
// shows: the row's key is chosen, as a pick in its list would.
TEST_F(ConsoleUi, ADataAwareLookupIsPickedByItsShownText) {
  struct Lista : db::TDataSet {
    db::StatementResult linhas;
    // Opening hands over rows held in memory, so columns and rows must be filled in before Open is
    // called.
    db::StatementResult InternalOpen() override { return linhas; }
  } empresas;
  empresas.linhas.columns = {{"CODIGO_EMPRESA", db::TFieldType::ftInteger},
                             {"RAZAO_SOCIAL", db::TFieldType::ftString, 60}};
  empresas.linhas.rows = {{1, "( 01) Frigorífico Demonstração Ltda"}, {2, "( 02) Frigorífico Paraguay S.A."}};
  db::TDataSource fonte(&empresas);
  empresas.Open();
  auto* combo = Place<TDBLookupComboBox>(*form, form, "combo_empresas");
  combo->ListSource = &fonte;
  combo->KeyField = "CODIGO_EMPRESA";
  combo->ListField = "RAZAO_SOCIAL";
  // Starts on the first company so that the pick of key 2 is a real change.
  combo->SetKeyValue(1);
  core::Variant escolhida;
  combo->OnClick = [&](TObject*) { escolhida = combo->KeyValue(); };
  // The text is compared without regard to case, and the output shows the row's own spelling. The
  // matching row's CODIGO_EMPRESA, 2, becomes the key.
  answers.Add("F_Teste=combo_empresas=( 02) frigorífico paraguay s.a.;OK");
  Console(nullptr);
  EXPECT_EQ(mrOk, form->ShowModal());
  EXPECT_EQ(combo->KeyValue().AsInteger(), 2);
  EXPECT_EQ(escolhida.AsInteger(), 2) << "the choice runs the combo's click";
  EXPECT_NE(out.str().find("  -> combo_empresas = \"( 02) Frigorífico Paraguay S.A.\"\n"), std::string::npos);

  answers = nfhost::ConsoleAnswers();
  answers.Add("F_Teste=combo_empresas=( 03) Outra;OK");
  out.str("");
  Console(nullptr);
  form->SetModalResult(mrNone);
  EXPECT_EQ(testkit::Raised([&] { form->ShowModal(); }),
            "The answer \"combo_empresas=( 03) Outra\" to the form F_Teste: \"( 03) Outra\" is none of the items of "
            "combo_empresas: ( 01) Frigorífico Demonstração Ltda, ( 02) Frigorífico Paraguay S.A.");
  EXPECT_EQ(combo->KeyValue().AsInteger(), 2) << "an unknown text changes nothing";
}

// Without the component tree (nfhost without --verbose) a window shows what
// it says and what can be filled.
TEST_F(ConsoleUi, AQuietWindowShowsItsMessageAndFields) {
  auto* memo = Place<TMemo>(*form, form, "Memo1");
  memo->SetText("Falhou.");
  Place<TEdit>(*form, form, "EdFiltro")->SetText("abc");
  auto* senha = Place<TEdit>(*form, form, "EdSenha");
  // The field list shows a fixed-looking mask for such an edit: the seven letters of "segredo"
  // come out as eight stars.
  senha->PasswordChar = "*";
  senha->SetText("segredo");
  answers.Add("F_Teste=OK");
  // The last argument turns the component tree off. What remains is the memo's text and one line
  // of fields, in which the memo appears again because it can be filled.
  SetModalHost(std::make_shared<nfhost::ConsoleModalHost>(out, answers, nullptr, false));
  EXPECT_EQ(mrOk, form->ShowModal());
  EXPECT_EQ(out.str(),
            "[Form] F_Teste \"Teste\"\n"
            "  Memo1:\n"
            "    | Falhou.\n"
            "  Fields: Memo1=\"Falhou.\", EdFiltro=\"abc\", EdSenha=\"********\"\n"
            "  -> click \"&OK\"\n"
            "  -> modal result 1\n");
}

// A line break in a box's text is a line break on the console, and a file
// or folder dialog takes the path the person types (Enter cancels) or the
// one given for its title.
TEST_F(ConsoleUi, LineBreaksShowAndDialogsTakeTypedPaths) {
  // The message box takes "ok", the first Execute takes the path and the second the empty line,
  // which cancels it. The folder dialog finds its answer by title and reads nothing from the
  // stream.
  std::istringstream terminal("ok\n/tmp/notas.xml\n\n");
  answers.Add("Selecione a pasta=/tmp/xml");
  Console(&terminal);
  // A lone carriage return counts as a line break too, and the line after it is indented by two
  // blanks.
  EXPECT_EQ(mrOk, MessageDlg("Documento 1001 com Erro na Digitação.\rVerifique o processamento!",
                             TMsgDlgType::mtWarning, mbOK));
  TOpenDialog od(nullptr);
  od.Title = "Arquivo";
  EXPECT_TRUE(od.Execute());
  EXPECT_EQ(od.FileName, "/tmp/notas.xml");
  EXPECT_FALSE(od.Execute());
  std::string pastaXml;
  EXPECT_TRUE(ui::DialogService().FolderDialog("Selecione a pasta", pastaXml));
  EXPECT_EQ(pastaXml, "/tmp/xml");
  EXPECT_NE(out.str().find("Documento 1001 com Erro na Digitação.\n  Verifique o processamento! (OK)\n"),
            std::string::npos)
      << out.str();
  // An answer names such a box with a blank for each line break.
  answers.Add("Linha um Linha dois=OK");
  // The pair "\r\n" is one break and so one blank in the answer's text. The three terminal lines
  // are used up by now, so only the prepared answer can supply the button.
  EXPECT_EQ(mrOk, MessageDlg("Linha um\r\nLinha dois", TMsgDlgType::mtInformation, mbOK));
}

}  // namespace

namespace {

// A radio item is picked by its caption, and "NAME#K" answers the K-th run
// of a window (the others take "NAME").
TEST_F(ConsoleUi, ARadioItemIsPickedByCaptionAndTheKthRunTakesItsOwnAnswer) {
  auto* tipo = Place<TRadioGroup>(*form, form, "rgTipo");
  tipo->Items.Add("Guia Trânsito");
  tipo->Items.Add("Certificado Sanitário");
  std::vector<int> escolhas;
  // Notes the radio group's selection at the moment of each click, one entry for each run of the
  // form.
  contar->OnClick = [&](TObject*) { escolhas.push_back(tipo->ItemIndex()); };
  answers.Add("F_Teste=Certificado Sanitário;Contar;OK");
  // Runs are counted from 1. The second takes this answer and picks item 0; the first and third
  // fall back to the plain one and pick item 1, which gives 1, 0, 1.
  answers.Add("F_Teste#2=guia trânsito;Contar;OK");
  Console(nullptr);
  for (int run = 0; run < 3; ++run) EXPECT_EQ(mrOk, form->ShowModal());
  EXPECT_EQ(escolhas, (std::vector<int>{1, 0, 1}));
  EXPECT_NE(out.str().find("  -> pick \"Certificado Sanitário\"\n"), std::string::npos) << out.str();
  // Replaces the plain answer for the fourth run. No radio item or button has this caption, so the
  // form raises.
  answers.Add("F_Teste=Certificado Adicional");
  EXPECT_THROW(form->ShowModal(), core::Exception);
}

}  // namespace
