// The browser's window: show (status captions and colours, company, dates),
// toolbar, the grid's columns and colours, the derived columns of a row,
// the history, and the buttons that lead to the other windows.
#include <gtest/gtest.h>

#include "edoc/ConsultarEventosNFe.h"
#include "edoc/eDoc.h"
#include "invoices/HistoricoAlteracaoNFSaida.h"
#include "edoc/CartaCorrecaoEletronica.h"
#include "invoices/Registro.h"
#include "invoices/Vizinhos.h"
#include "invoices/tests/NotasFiscaisFixture.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Dialogs.h"
#include "runtime/Library.h"

namespace notastest {
namespace {

using testkit::UiDriver;
using Textos = std::vector<std::string>;

class NavegadorTest : public NotasTest {};

TEST_F(NavegadorTest, ShowCaptionsTheStatusBoxesAndSetsCompanyAndToday) {
  auto& f = Abre();
  EXPECT_EQ(f.Caption(), "Notas Fiscais");
  struct Caixa {
    ui::TCheckBox* caixa;
    const char* legenda;
    ui::TColor cor;
  } caixas[] = {{f.CkbEmEmissao, "Em Emissão", ui::clBlue},
                {f.CkbEmitidas, "Emitida", ui::clGreen},
                {f.CkbCanceladas, "Cancelada", ui::clRed},
                {f.CkbDenegadas, "Denegada", 8388736}};
  for (const Caixa& c : caixas) {
    EXPECT_EQ(c.caixa->Caption(), c.legenda);
    EXPECT_EQ(c.caixa->Font.Color, c.cor) << c.legenda;
    EXPECT_FALSE(c.caixa->Checked());
  }
  EXPECT_EQ(f.AdrockDateTimeEdit1->Date(), core::EncodeDate(2026, 3, 2));
  EXPECT_EQ(f.AdrockDateTimeEdit2->Date(), core::EncodeDate(2026, 3, 2));
  EXPECT_EQ(f.combo_empresas->KeyValue().AsInteger(), 1);
  EXPECT_FALSE(f.lblObservacao->Visible());
  // The caption procedure, once per box in the order of the table.
  Textos chamadas;
  for (const auto& e : fx->StatementLog())
    if (e.sql.find("DESCRICAO_SITUACAO_TELAS") != std::string::npos)
      chamadas.push_back(e.sql + " " + e.binds.at(0).value.AsString());
  EXPECT_EQ(chamadas, (Textos{"BEGIN KORVA_NFE.DESCRICAO_SITUACAO_TELAS(:SITUACAO, :COR_LABEL); END; E",
                              "BEGIN KORVA_NFE.DESCRICAO_SITUACAO_TELAS(:SITUACAO, :COR_LABEL); END; A",
                              "BEGIN KORVA_NFE.DESCRICAO_SITUACAO_TELAS(:SITUACAO, :COR_LABEL); END; C",
                              "BEGIN KORVA_NFE.DESCRICAO_SITUACAO_TELAS(:SITUACAO, :COR_LABEL); END; R"}));
}

TEST_F(NavegadorTest, ToolbarMenuAndGridAsDesigned) {
  auto& f = Abre();
  Textos botoes;
  for (int i = 0; i < f.ToolBar1->ControlCount(); ++i) {
    ui::TControl* c = f.ToolBar1->Controls(i);
    if (c->Visible() && !c->Caption().empty()) botoes.push_back(c->Caption() + "|" + c->Hint);
  }
  EXPECT_EQ(botoes, (Textos{"&Altera|Altera o registro corrente", "&Localiza|Localiza um registro",
                            "&Filtro|Filtra os dados", "&Sair|Fechar a janela", "e&Doc|Abrir gerenciador eDoc",
                            "&Carta Correção|Impressão da Carta de Correção",
                            "&Histórico|Histórico de Alterações na Nota Fiscal",
                            "E&ventos|Histórico de Alterações na Nota Fiscal"}));
  for (ui::TSpeedButton* b : {f.Btn_Edoc, f.btnCartaCorrecao, f.btnHistorico, f.btnEventos}) {
    EXPECT_TRUE(b->Flat);
    EXPECT_EQ(b->Font.Color, ui::clNavy);
    EXPECT_TRUE(b->ShowHint);
  }
  EXPECT_FALSE(f.Novo1->Visible || f.Exclui1->Visible || f.Imprime1->Visible);
  EXPECT_TRUE(f.Altera1->Visible && f.Filtro1->Visible && f.Sair1->Visible);
  EXPECT_FALSE(f.B_Pesquisa_Principal->Visible());
  EXPECT_EQ(testkit::GridReader(*f.DBGrid1).Captions(),
            (Textos{"Mod.", "Esp.", "Série", "Documento", "Situação", "Modo", "Categoria", "Destinatário",
                    "Razão Social ", "Emissão", "Saída", "Valor Total", "CCe", "Criação"}));
  for (int i = 0; i < f.DBGrid1->ColumnCount(); ++i) {
    ui::TColumn c = f.DBGrid1->Column(i);
    EXPECT_EQ(c.Title.Alignment, ui::TAlignment::taCenter) << c.FieldName;
    EXPECT_EQ(c.Color, c.FieldName == "CCE" ? ui::TColor{13434363} : ui::TColor{ui::clWindow}) << c.FieldName;
  }
}

// What a row shows: the NF-e's own state and mode for a document the
// company issued, the invoice's state otherwise; the display settings; the
// correction letters counted.
TEST_F(NavegadorTest, RowColumnsComeFromTheInvoiceItsDocumentAndItsRegisters) {
  fx->Seed("KORVA_FIS.MODELO_DOCUMENTO_EFD", {{{"ID_MODELO_DOCUMENTO_EFD", 1}, {"CODIGO", "55"}, {"VALIDA_CFOP", 1}},
                                              {{"ID_MODELO_DOCUMENTO_EFD", 2}, {"CODIGO", "01"}, {"VALIDA_CFOP", 0}}});
  fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO", {{{"ID_CATEGORIA_PEDIDO", 5}, {"DESCRICAO", "Venda"},
                                           {"ID_MODELO_DOCUMENTO_EFD", 2}}});
  fx->Seed("KORVA_NFE.NOTA_FISCAL",
           {{{"ID_NOTA_FISCAL", 100}, {"SITUACAO", "A"}, {"FORMA_EMISSAO", 5}, {"ID_MODELO_DOCUMENTO_EFD", 1},
             {"USUARIO_CRIACAO", "MARIA"}, {"DATA_CRIACAO", Dia(2, 15.75 / 24)}},
            {{"ID_NOTA_FISCAL", 101}, {"SITUACAO", "A"}, {"EMITENTE", 1}},
            {{"ID_NOTA_FISCAL", 102}}});
  fx->Seed("KORVA_NFE.NOTA_FISCAL_CCE", {{{"ID_NOTA_FISCAL_CCE", 1}, {"ID_NOTA_FISCAL", 100}},
                                         {{"ID_NOTA_FISCAL_CCE", 2}, {"ID_NOTA_FISCAL", 100}}});
  const std::string chave = "35260312345678000199550010000012341000012345";
  SeedNota(4, {{"ID_NOTA_FISCAL", 100}, {"SITUACAO", "I"}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 5},
               {"VALOR_TOTAL", 1234567.891}, {"PESO_BRUTO", 1250.5}, {"FRETE", 80.5}, {"ALIQUOTA_FRETE", 12},
               {"CHAVE_ACESSO_NFE", chave}});
  SeedNota(3, {{"ID_NOTA_FISCAL", 101}, {"SITUACAO", "I"}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 5}});
  SeedNota(2, {{"ID_NOTA_FISCAL", 102}, {"SITUACAO", "C"}});
  SeedNota(1, {{"SITUACAO", "G"}});
  auto& f = Abre();
  Lista(f, "GIC");
  testkit::GridReader g(*f.DBGrid1);
  EXPECT_EQ(g.Column("Documento"), (Textos{"4", "3", "2", "1"}));
  EXPECT_EQ(g.Column("Situação"), (Textos{"Autorizada", "Emitida", "Cancelada", "Em Emissão"}));
  EXPECT_EQ(g.Column("Modo"), (Textos{"FS-DA", "", "", ""}));
  EXPECT_EQ(g.Column("Mod."), (Textos{"55", "01", "", ""}));
  EXPECT_EQ(g.Column("CCe"), (Textos{"2", "0", "0", "0"}));
  EXPECT_EQ(g.Column("Criação"), (Textos{"MARIA 02/03/2026 03:45", " ", " ", " "}));
  EXPECT_EQ(g.Column("Valor Total"), (Textos{"1.234.567,89", "1.500,50", "1.500,50", "1.500,50"}));
  f.MainTable.First();
  EXPECT_EQ(f.MainTable.FieldByName("PESO_BRUTO").DisplayText(), "1.250,500");
  EXPECT_EQ(f.MainTable.FieldByName("FRETE").DisplayText(), "80,500");
  EXPECT_EQ(f.MainTable.FieldByName("ALIQUOTA_FRETE").DisplayText(), "12,00");
  EXPECT_EQ(f.MainTable.FieldByName("VALOR_ICMS_FRETE").DisplayText(), "9,66");
  EXPECT_EQ(f.MainTable.FieldByName("VALIDA_CFOP").AsInteger(), 1);
  EXPECT_EQ(f.MainTable.FieldByName("DESCRICAO_CATEGORIA").AsString(), "Venda");
  EXPECT_EQ(f.MainTable.FieldByName("DESCRICAO_INDICE").AsString(), "Real");
  EXPECT_EQ(f.MainTable.FieldByName("CHAVE_ACESSO_NFE").DisplayText(),
            "35-2603-12.345.678/0001-99-55-001-000001234-100001234-5");
  f.MainTable.Last();
  EXPECT_EQ(f.MainTable.FieldByName("ALIQUOTA_FRETE").DisplayText(), "0,00");  // no freight
}

// Moving onto an invoice with history rows enables "Histórico" without
// changing the row; nothing is written or left pending.
TEST_F(NavegadorTest, HistoryRowsEnableTheHistoryButtonWithoutChangingTheRow) {
  SeedNota(2);
  SeedNota(1, {{"DATA_EMISSAO", Dia(1)}});
  fx->Seed("KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA",
           {{{"SEQUENCIAL_NOTA_SAIDA", 2}, {"DATA", Dia(2, 0.5)}, {"USUARIO", "JOSE"}, {"NOME_TABELA", "NOTA_SAIDA"},
             {"NOME_CAMPO", "VALOR_TOTAL"}, {"VALOR_ANTERIOR", "1000"}, {"VALOR_NOVO", "1500,5"}},
            {{"SEQUENCIAL_NOTA_SAIDA", 2}, {"DATA", Dia(1, 0.25)}, {"USUARIO", "ANA"}, {"NOME_TABELA", "NOTA_SAIDA"},
             {"NOME_CAMPO", "OBSERVACOES"}, {"VALOR_ANTERIOR", ""}, {"VALOR_NOVO", std::string(300, 'x')}}});
  auto& f = Abre();
  f.AdrockDateTimeEdit1->SetDate(core::EncodeDate(2026, 3, 1));
  Lista(f, "G");
  // The first row (invoice 2) has history.
  EXPECT_EQ(f.MainTable.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsInteger(), 2);
  EXPECT_EQ(f.MainTable.FieldByName("HISTORICO").AsInteger(), 1);
  EXPECT_FALSE(f.MainTable.UpdatesPending());
  EXPECT_TRUE(f.btnHistorico->Enabled());
  f.MainTable.Next();
  EXPECT_FALSE(f.btnHistorico->Enabled());
  f.MainTable.First();
  EXPECT_FALSE(f.MainTable.UpdatesPending());
  EXPECT_TRUE(f.btnHistorico->Enabled());
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA WHERE VALOR_TOTAL <> 1500.5").AsInteger(), 0);
  Textos contagens;
  for (const auto& s : fx->LoggedSql())
    if (s.find("COUNT(1) qtde") != std::string::npos) contagens.push_back(s);
  ASSERT_FALSE(contagens.empty());
  EXPECT_EQ(contagens[0],
            "SELECT /*PRG #6751*/ COUNT(1) qtde\n  FROM KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA\n"
            " WHERE SEQUENCIAL_NOTA_SAIDA = :sequencial");

  // The history window: the rows in date order, texts cut at 255; a title
  // click sorts by that column.
  host->Expect("F_HistoricoAlteracaoNFSaida", [](ui::TForm& janela) {
    auto& h = static_cast<nf::notas::TF_HistoricoAlteracaoNFSaida&>(janela);
    EXPECT_EQ(h.Caption(), "Histórico de alterações Efetuadas...");
    testkit::GridReader g(*h.DBGrid1);
    EXPECT_EQ(g.Captions(), (Textos{"Data", "Usuário", "Tabela", "Campo", "Valor Anterior", "Valor Novo"}));
    EXPECT_EQ(g.Column("Usuário"), (Textos{"ANA", "JOSE"}));
    EXPECT_EQ(g.Column("Valor Novo")[0].size(), 255u);
    ui::TColumn valorNovo = h.DBGrid1->Column(5);
    h.DBGrid1->OnTitleClick(valorNovo);
    EXPECT_EQ(testkit::GridReader(*h.DBGrid1).Column("Usuário"), (Textos{"JOSE", "ANA"}));
    EXPECT_EQ(h.Q_Historico.SQL.Text().substr(h.Q_Historico.SQL.Text().find(") HISTORICO")),
              ") HISTORICO\r\n/* Clausula WHERE */\r\n/* Clausula ORDER BY */\r\nORDER BY \"VALOR_NOVO\"\r\n");
    return ui::mrCancel;
  });
  ASSERT_TRUE(UiDriver::Click(*f.btnHistorico));
}

// A row is drawn in the colour of its status box ("Cancelada" for any
// letter but I, G and R); the grid's current cell, while the grid has the
// focus, in white.
TEST_F(NavegadorTest, RowsAreDrawnInTheColourOfTheirStatusBox) {
  fx->Exec("DELETE FROM KORVA.EMPRESAS_PERMITIDAS");  // no company: the list shows what the test puts in it
  auto& f = Abre();
  f.MainTable.Close();
  f.MainTable.SQL.SetText(
      "SELECT 'I' SITUACAO_NOTA FROM DUAL UNION ALL SELECT 'G' FROM DUAL UNION ALL SELECT 'R' FROM DUAL "
      "UNION ALL SELECT 'C' FROM DUAL UNION ALL SELECT 'X' FROM DUAL");
  f.MainTable.BeforeOpen = nullptr;
  f.MainTable.AfterScroll = nullptr;
  f.MainTable.Open();
  std::vector<ui::TColor> cores;
  for (int r = 0; r < 5; ++r) cores.push_back(f.DBGrid1->CellCanvas(r, 1).Font.Color);
  EXPECT_EQ(cores, (std::vector<ui::TColor>{ui::clGreen, ui::clBlue, 8388736, ui::clRed, ui::clRed}));
  // The current cell: white only while the grid has the focus.
  f.MainTable.First();
  f.DBGrid1->SetSelectedIndex(1);
  EXPECT_EQ(f.DBGrid1->CellCanvas(0, 1).Font.Color, ui::clGreen);
  ASSERT_TRUE(UiDriver::Focus(*f.DBGrid1));
  EXPECT_EQ(f.DBGrid1->CellCanvas(0, 1).Font.Color, ui::clWhite);
  EXPECT_EQ(f.DBGrid1->CellCanvas(0, 2).Font.Color, ui::clGreen);
  EXPECT_EQ(f.DBGrid1->CellCanvas(1, 1).Font.Color, ui::clBlue);
}

TEST_F(NavegadorTest, EdocWithoutAnNfeIdSaysSoAndOpensNothing) {
  SeedNota(1);
  auto& f = Abre();
  const std::string texto = "Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!";
  // An empty list, then a row without an NF-e.
  dialogs->Expect(texto, ui::TMsgDlgType::mtInformation);
  EXPECT_TRUE(UiDriver::Click(*f.Btn_Edoc));
  Lista(f, "G");
  dialogs->Expect(texto, ui::TMsgDlgType::mtInformation);
  fx->ClearLog();
  EXPECT_TRUE(UiDriver::Click(*f.Btn_Edoc));
  EXPECT_EQ(nf::edoc::F_eDoc, nullptr);
  EXPECT_TRUE(fx->LoggedSql().empty());  // the list was not run again
  ASSERT_EQ(dialogs->Shown().size(), 2u);
  EXPECT_EQ(dialogs->Shown()[1].Buttons, ui::mbOK);
}

class VizinhosTest : public NavegadorTest {
protected:
  void TearDown() override {
    nf::notas::SetCartaCorrecao(nullptr);
    nf::notas::SetCriadorEditorNota(nullptr);
    NavegadorTest::TearDown();
  }
};

// The correction-letter window installed at load: an invoice that is not
// an authorised NF-e gets its refusal, the window is never shown and is
// released, and the list is left as it was.
TEST_F(VizinhosTest, CorrectionLettersOfAnInvoiceNotAuthorisedAreRefusedAndChangeNothing) {
  nf::notas::RegistraNotasFiscais();
  SeedNota(1, {{"ID_NOTA_FISCAL", 100}});
  auto& f = Abre();
  Lista(f, "G");
  dialogs->Expect("Somente é possível gerar carta de correção eletrônica para NFe Autorizada!",
                  ui::TMsgDlgType::mtWarning, ui::mrOk, "Atenção");
  EXPECT_TRUE(UiDriver::Click(*f.btnCartaCorrecao));
  ui::Application()->ProcessMessages();
  EXPECT_EQ(nf::edoc::F_CartaCorrecaoEletronica, nullptr);
  EXPECT_FALSE(f.MainTable.UpdatesPending());
}

TEST_F(VizinhosTest, CorrectionLetterCountGoesIntoTheCachedRowAndAFailureIsShown) {
  SeedNota(1, {{"ID_NOTA_FISCAL", 100}});
  auto& f = Abre();
  Lista(f, "G");
  std::vector<int32_t> ids;
  nf::notas::SetCartaCorrecao([&](int32_t id, int16_t& qtde) {
    ids.push_back(id);
    qtde = 3;
  });
  ASSERT_TRUE(UiDriver::Click(*f.btnCartaCorrecao));
  EXPECT_EQ(ids, std::vector<int32_t>{100});
  EXPECT_EQ(f.MainTable.FieldByName("CCE").AsInteger(), 3);
  EXPECT_TRUE(f.MainTable.UpdatesPending());
  // The window's own refusal ends the click without a word of the browser.
  nf::notas::SetCartaCorrecao([](int32_t, int16_t&) { throw core::EAbort(); });
  EXPECT_TRUE(UiDriver::Click(*f.btnCartaCorrecao));
  // Storing the count fails: the warning, and the window goes on.
  nf::notas::SetCartaCorrecao([&](int32_t, int16_t& qtde) {
    qtde = 1;
    f.MainTable.CachedUpdates = false;  // the list can no longer take the count
  });
  dialogs->Expect("Problemas ao atualizar a quantidade de CCe´s!\rMainTable: Cannot modify a read-only dataset",
                  ui::TMsgDlgType::mtWarning, ui::mrOk, "Atenção");
  EXPECT_TRUE(UiDriver::Click(*f.btnCartaCorrecao));
}

// A header editor installed: "Altera" (and a double click on the grid) runs
// it on the list's current row; its save writes the edited row alone back
// through the modify statement.
TEST_F(VizinhosTest, AlteraRunsTheHeaderEditorWhoseSaveWritesTheListRows) {
  SeedNota(2, {{"PRORROGACAO_VENCIMENTO", core::Variant::Null()}, {"VALOR_IPI", core::Variant::Null()}});
  SeedNota(1, {{"DATA_EMISSAO", Dia(1)}});
  fx->Seed("KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 1}, {"USUARIO", "ANA"}}});
  nf::notas::SetCriadorEditorNota(nullptr);  // as before the editor is installed
  auto& f = Abre();
  dialogs->Expect("O editor de notas fiscais não está disponível nesta versão do módulo.", ui::TMsgDlgType::mtError);
  Lista(f, "G");
  EXPECT_TRUE(UiDriver::Click(*f.B_Altera));

  class EditorFalso : public nf::TF_DetailGrid5 {
  public:
    explicit EditorFalso(ui::TComponent* owner) : nf::TF_DetailGrid5(owner) { Name = "F_NotasFiscaisDetalhe"; }
  };
  nf::notas::SetCriadorEditorNota([](ui::TComponent* owner) -> nf::TF_DetailGrid5* {
    return ui::Create<EditorFalso>(owner);
  });
  browser->Free();
  auto& g = Abre();
  ASSERT_NE(g.F_NotasFiscaisDetalhe, nullptr);
  g.AdrockDateTimeEdit1->SetDate(core::EncodeDate(2026, 3, 1));
  Lista(g, "G");
  g.MainTable.Last();  // invoice 1 (history), then back to invoice 2
  g.MainTable.First();
  host->Expect("F_NotasFiscaisDetalhe", [&](ui::TForm& editor) {
    auto& e = static_cast<nf::TF_DetailGrid5&>(editor);
    EXPECT_EQ(e.MainTable, &g.MainTable);
    EXPECT_EQ(g.MainTable.State(), db::TDataSetState::dsEdit);
    g.MainTable.FieldByName("OBSERVACOES").SetAsString("Entregar pela manhã");
    e.Grava();
    return ui::mrOk;
  });
  ASSERT_TRUE(UiDriver::Click(*g.DBGrid1));
  g.DBGrid1->OnDblClick(g.DBGrid1);
  EXPECT_EQ(fx->Scalar("SELECT OBSERVACOES || '|' || PRORROGACAO_VENCIMENTO || '|' || VALOR_IPI "
                       "FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 2")
                .AsString(),
            "Entregar pela manhã|0|0");
  Textos gravados;
  for (const auto& e : fx->StatementLog())
    if (e.sql.rfind("UPDATE /*PRG #6751*/ KORVA_MAT.NOTA_SAIDA", 0) == 0)
      for (const auto& b : e.binds)
        if (b.name == "OLD_SEQUENCIAL_NOTA_SAIDA") gravados.push_back(b.value.AsString());
  EXPECT_EQ(gravados, (Textos{"2"}));
  EXPECT_FALSE(g.MainTable.UpdatesPending());
}

// "Eventos" opens the events window for the row's NF-e; the window is gone
// after it closed.
TEST_F(NavegadorTest, EventosOpensTheEventsWindowOfTheRowsDocument) {
  fx->Seed("KORVA_NFE.NOTA_FISCAL", {{{"ID_NOTA_FISCAL", 100}, {"CODIGO_EMPRESA", 1}, {"NUMERO_DOCUMENTO", 1},
                                      {"TIPO_DOCUMENTO", 1}, {"SITUACAO", "A"}}});
  SeedNota(1, {{"ID_NOTA_FISCAL", 100}});
  auto& f = Abre();
  Lista(f, "G");
  host->Expect("F_Consultar_Eventos_NFe", [](ui::TForm& janela) {
    auto& e = static_cast<nf::edoc::TF_Consultar_Eventos_NFe&>(janela);
    EXPECT_EQ(e.Q_NFe.FieldByName("ID_NOTA_FISCAL").AsInteger(), 100);
    EXPECT_TRUE(UiDriver::Click(*e.B_Visualiza));
    return ui::mrCancel;
  });
  ASSERT_TRUE(UiDriver::Click(*f.btnEventos));
  ui::Application()->ProcessMessages();
  EXPECT_EQ(nf::edoc::F_Consultar_Eventos_NFe, nullptr);
  EXPECT_EQ(ui::Application()->FindForm("F_Consultar_Eventos_NFe"), nullptr);
}

}  // namespace
}  // namespace notastest
