// The header editor driven from the browser: open, change, save, cancel,
// refusals, the searches and the category rule, totals and discounts, tax
// lines, and the routines the item editors call.
#include <algorithm>

#include <gtest/gtest.h>

#include "forms/PesquisaGlobal.h"
#include "forms/PesquisaGlobal5.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/Vizinhos.h"
#include "invoices/tests/NotasFiscaisFixture.h"
#include "platform/db/Database.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"

namespace notastest {
namespace {

using nf::notas::TF_NotasFiscaisDetalhe;
using testkit::UiDriver;
using Textos = std::vector<std::string>;

// Fixture for the tests below: it adds schemas, seeded lookup rows and helpers to NotasTest. The
// editor exists only while the callback passed to Altera runs, so checks on the open form sit
// inside that lambda, and checks on what reached the database can also follow it.
class EditorNotaTest : public NotasTest {
protected:
  std::vector<std::string> Schemas() const override {
    auto s = SchemasNotas();
    // Five schemas go in just before the last entry of the inherited list, which must therefore
    // not be empty, and one more goes after it. The resulting order is: inherited entries, the
    // five, the inherited last entry, then KORVA_VEN_VALORES_NOTA_ITENS_VISOES.
    s.insert(s.end() - 1,
             {"KORVA_PEC", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO", "KORVA_VEN_VALORES_NOTA", "KORVA_VEN_VALORES_NOTA_ITENS",
              "KORVA_VEN_VALORES_NOTA_ITENS_DEVOLUCAO"});
    s.push_back("KORVA_VEN_VALORES_NOTA_ITENS_VISOES");
    return s;
  }

  void SetUp() override {
    // The base SetUp has to run first, because the seeding below goes through fx.
    NotasTest::SetUp();
    nf::InstalaPesquisas();
    // The editor is registered through a free function, so the registration outlives the fixture
    // object unless TearDown takes it back.
    nf::notas::SetCriadorEditorNota(nf::notas::CriaNotasFiscaisDetalhe);
    // Category 5 sets no flag, 6 marks a complementary invoice, and 7 marks both a referenced
    // fiscal coupon and an ICMS transfer. The category tests move between 7 and 6 and expect the
    // visible group, the form height and NFE_transferencia_icms to follow these flags.
    fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO",
             {{{"ID_CATEGORIA_PEDIDO", 5}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 5}, {"DESCRICAO", "Venda"}},
              {{"ID_CATEGORIA_PEDIDO", 6}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 6}, {"DESCRICAO", "Complemento"},
               {"NOTA_COMPLEMENTO", 1}},
              {{"ID_CATEGORIA_PEDIDO", 7}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 7}, {"DESCRICAO", "Cupom"},
               {"CUPOM_FISCAL_REFERENCIADO", 1}, {"NOTA_TRANSFERENCIA_ICMS", 1}}});
    fx->Seed("KORVA_FIS.PAIS", {{{"ID_PAIS", 1058}, {"NOME", "Brasil"}}});
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET ID_PAIS = 1058");
    // Together with the country rows below, only tax 1 is both an outgoing tax and used by country
    // 1058. Tax 2 is outgoing but not linked to the country, and tax 3 is linked but has SAIDA 0.
    // The tax line test relies on 2 being refused and 1 accepted.
    fx->Seed("KORVA_FIS.TIPO_IMPOSTO", {{{"CODIGO_TIPO_IMPOSTO", 1}, {"DESCRICAO", "ICMS"}, {"SAIDA", 1}},
                                        {{"CODIGO_TIPO_IMPOSTO", 2}, {"DESCRICAO", "IPI"}, {"SAIDA", 1}},
                                        {{"CODIGO_TIPO_IMPOSTO", 3}, {"DESCRICAO", "Entrada"}, {"SAIDA", 0}}});
    fx->Seed("KORVA_FIS.PAIS_TIPO_IMPOSTO", {{{"ID_PAIS", 1058}, {"CODIGO_TIPO_IMPOSTO", 1}},
                                             {{"ID_PAIS", 1058}, {"CODIGO_TIPO_IMPOSTO", 3}}});
    fx->Seed("KORVA_MAT.NATUREZA_OPERACAO", {{{"CODIGO_NATUREZA_OPERACAO", "5101"}, {"NOME", "Venda"}}});
    // Drops the statements logged so far, so tests that read the log do not meet those of the
    // set-up.
    fx->ClearLog();
  }

  void TearDown() override {
    // Undone before the base TearDown, so that a later test that does not use this fixture does
    // not inherit the editor.
    nf::notas::SetCriadorEditorNota(nullptr);
    NotasTest::TearDown();
  }

  // The browser listing the invoices in issue, on its first row.
  nf::notas::TF_NotasFiscais& Navegador(const std::string& letras = "GI") {
    auto& f = Abre();
    Lista(f, letras);
    // Tests with more than one invoice either depend on the list order here or call Locate before
    // they open the editor.
    f.MainTable.First();
    return f;
  }

  // "&Altera" on the current row, with `passo` as what the user does in the
  // editor.
  void Altera(nf::notas::TF_NotasFiscais& f, std::function<int(TF_NotasFiscaisDetalhe&)> passo) {
    // The expectation must be registered before the click, because the editor opens and closes
    // within it. The step is captured by copy, and the cast is valid only because the expected
    // form name belongs to this editor class.
    host->Expect("F_NotasFiscaisDetalhe",
                 [passo](ui::TForm& e) { return passo(static_cast<TF_NotasFiscaisDetalhe&>(e)); });
    // A failed ASSERT leaves only this helper, not the calling test, so the checks after the call
    // still run and may fail as a consequence.
    ASSERT_TRUE(UiDriver::Click(*f.B_Altera));
  }

  core::Variant Nota(int seq, const std::string& coluna) {
    // The column text is pasted into the SELECT as it stands, so callers can pass any SQL
    // expression, such as NVL(MARCA, '-') or several columns joined with '|', and compare one
    // string.
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = " +
                      std::to_string(seq));
  }

  // The OLD_SEQUENCIAL_NOTA_SAIDA of every header update sent.
  Textos NotasGravadas() {
    // Keeps the order of the log and does not remove repeats: an invoice saved twice appears
    // twice. The match is on the start of the statement, so a change to that text, marker
    // included, would make the list come back empty.
    Textos r;
    for (const auto& e : fx->StatementLog())
      if (e.sql.rfind("UPDATE /*PRG #6751*/ KORVA_MAT.NOTA_SAIDA", 0) == 0)
        for (const auto& b : e.binds)
          if (b.name == "OLD_SEQUENCIAL_NOTA_SAIDA") r.push_back(b.value.AsString());
    return r;
  }
};

// --- open, save, cancel --------------------------------------------------------------------------------

TEST_F(EditorNotaTest, OpensOnTheBrowsersRowAndSavesInOneCommittedTransaction) {
  // The 1400 seeded here comes back as "1.400,00" in the total caption, with a dot for thousands
  // and a comma for decimals.
  SeedNota(1, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 5}, {"TOTAL_PRODUTOS", 1400}});
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_EQ(e.Caption(), "Detalhes Nota Fiscal");
    // The editor works on the browser's own query, not on a copy. That is why these tests change
    // fields through f.MainTable, and why the row is already in edit state when the callback
    // starts.
    EXPECT_EQ(e.MainTable, &f.MainTable);
    EXPECT_EQ(f.MainTable.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(e.PageControl1->ActivePage(), e.tbCorpo);
    EXPECT_TRUE(e.tbItensFaturamento->TabVisible);
    EXPECT_FALSE(e.tbItensAvulsa->TabVisible || e.tbItensDevolucao->TabVisible || e.tbItensGado->TabVisible);
    EXPECT_EQ(e.txtTotalFaturamento->Caption(), "1.400,00");
    EXPECT_EQ(e.lblParceiro->Caption(), "Cliente");
    EXPECT_EQ(e.edtParceiro->DataField(), "CODIGO_CLIENTE");
    // identification, dates and freight are shown but fixed
    for (ui::TDBEdit* c : {e.edtNumero, e.edtEmpresa, e.edtEmissao, e.edtSaida, e.edtFrete, e.edtAliquotaFrete}) {
      EXPECT_FALSE(c->Enabled()) << c->Name;
      EXPECT_EQ(c->Color, static_cast<ui::TColor>(0x80000004)) << c->Name;
    }
    EXPECT_FALSE(e.B_Novo->Visible());
    EXPECT_FALSE(e.gbNotaReferencia->Visible() || e.gbCupomFiscal->Visible());
    EXPECT_FALSE(e.edtChaveAcesso->ReadOnly);
    f.MainTable.FieldByName("OBSERVACOES").SetAsString("Entregar pela manhã");
    EXPECT_TRUE(UiDriver::Click(*e.B_Grava));
    return ui::mrOk;
  });
  EXPECT_EQ(Nota(1, "OBSERVACOES").AsString(), "Entregar pela manhã");
  // These checks cover the end of the save: no transaction left open, no cached change left in the
  // query, and exactly one header update sent, for invoice 1.
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
  EXPECT_FALSE(f.MainTable.UpdatesPending());
  EXPECT_EQ(NotasGravadas(), Textos{"1"});
}

TEST_F(EditorNotaTest, CancelAnsweredNoDropsTheChange) {
  SeedNota(1);
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    f.MainTable.FieldByName("MARCA").SetAsString("KORVA");
    // The answer is queued before the click because the question appears while B_Sair is being
    // handled.
    dialogs->Expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    EXPECT_TRUE(UiDriver::Click(*e.B_Sair));
    return ui::mrCancel;
  });
  // The change has to be gone in two places: the column in the database was never written, and the
  // browser's row, which held "KORVA" in memory, is back to null and in browse state.
  EXPECT_TRUE(Nota(1, "MARCA").IsNull());
  EXPECT_EQ(f.MainTable.State(), db::TDataSetState::dsBrowse);
  EXPECT_TRUE(f.MainTable.FieldByName("MARCA").IsNull());
  EXPECT_EQ(NotasGravadas(), Textos{});
}

// An issued, cancelled or denied invoice cannot be saved; the row stays in
// edit and nothing is written. Invoices in issue save.
TEST_F(EditorNotaTest, SaveRefusesAnInvoiceWhoseStateCannotChange) {
  // One row for each state: the value seeded, the letters used to list it, and the error expected.
  // An empty error means the save must succeed, and *c.erro, the first character, is what tells
  // the two apart.
  struct Caso {
    const char* situacao;
    const char* letras;
    const char* erro;
  } casos[] = {
      {"I", "I", "A nota fiscal não pode ser alterada na situação \"Emitida\"."},
      {"C", "C", "A nota fiscal não pode ser alterada na situação \"Cancelada\"."},
      {"G", "G", ""},
  };
  int seq = 0;
  for (const Caso& c : casos) {
    // Invoices of earlier passes stay in the table. The list letters differ from case to case, so
    // the new invoice is the one on the first row.
    SeedNota(++seq, {{"SITUACAO", c.situacao}});
    auto& f = Navegador(c.letras);
    fx->ClearLog();
    Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
      f.MainTable.FieldByName("MARCA").SetAsString("NOVA");
      if (*c.erro) dialogs->Expect(c.erro, ui::TMsgDlgType::mtError);
      EXPECT_TRUE(UiDriver::Click(*e.B_Grava));
      if (*c.erro) {
        EXPECT_EQ(f.MainTable.State(), db::TDataSetState::dsEdit);
        EXPECT_TRUE(e.Visible());
        // After the refusal the changed row is still in edit, so leaving asks about it. Answering
        // no discards "NOVA", which is why the column still reads as "-" below.
        dialogs->Expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        EXPECT_TRUE(UiDriver::Click(*e.B_Sair));
      }
      return ui::mrOk;
    });
    // NVL turns an unwritten MARCA into "-", so refused and saved cases can be compared as plain
    // strings.
    EXPECT_EQ(Nota(seq, "NVL(MARCA, '-')").AsString(), *c.erro ? "-" : "NOVA") << c.situacao;
    EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
    // The next pass opens a browser of its own through Navegador, so this one is released first.
    browser->Free();
  }
}

// The database refuses the row: rolled back, the row in edit state again,
// the message in the error dialog; a corrected save then goes through.
TEST_F(EditorNotaTest, AFailedSaveIsRolledBackAndLeavesTheRowInEdit) {
  SeedNota(1);
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    f.MainTable.FieldByName("MARCA").SetAsString("KORVA");
    // Emptying a column that the database requires makes the update itself fail, so the error
    // comes from the server and not from a check in the editor.
    f.MainTable.FieldByName("CODIGO_EMPRESA").Clear();
    dialogs->Expect(
        "ORA-01400: cannot insert NULL into (\"KORVA_MAT\".\"NOTA_SAIDA\".\"CODIGO_EMPRESA\")",
        ui::TMsgDlgType::mtError);
    EXPECT_TRUE(UiDriver::Click(*e.B_Grava));
    EXPECT_EQ(f.MainTable.State(), db::TDataSetState::dsEdit);
    EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
    EXPECT_TRUE(Nota(1, "MARCA").IsNull());
    // Only the company is put right. MARCA is not typed again, yet it is saved as "KORVA" at the
    // end, so the failed attempt must keep what the user had already entered.
    f.MainTable.FieldByName("CODIGO_EMPRESA").SetAsInteger(1);
    EXPECT_TRUE(UiDriver::Click(*e.B_Grava));
    return ui::mrOk;
  });
  EXPECT_EQ(Nota(1, "MARCA").AsString(), "KORVA");
}

// Scrolling over an invoice whose history appeared after the list was read
// marks it on screen only: the next save writes the edited invoice alone.
TEST_F(EditorNotaTest, ScrollingNeverWritesOtherInvoicesBack) {
  SeedNota(2);
  SeedNota(1, {{"DATA_EMISSAO", Dia(2)}});
  auto& f = Navegador();
  // Seeded after the list was read, so the browser's copy of invoice 1 does not have the history
  // yet. Invoice 1 is on the last row, and scrolling to it is what must enable the history button.
  fx->Seed("KORVA_MAT.HISTORICO_ALTERACAO_NF_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 1}, {"USUARIO", "ANA"}}});
  f.MainTable.Last();
  EXPECT_EQ(f.MainTable.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsInteger(), 1);
  EXPECT_TRUE(f.btnHistorico->Enabled());
  f.MainTable.First();
  // The on-screen mark must not count as a pending change. If it did, saving invoice 2 would also
  // send an update for invoice 1, and the list at the end would hold more than "2".
  EXPECT_FALSE(f.MainTable.UpdatesPending());
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    f.MainTable.FieldByName("MARCA").SetAsString("KORVA");
    EXPECT_TRUE(UiDriver::Click(*e.B_Grava));
    return ui::mrOk;
  });
  EXPECT_EQ(NotasGravadas(), Textos{"2"});
}

// --- category rule, searches, checks ------------------------------------------------------------------------

TEST_F(EditorNotaTest, CategorySearchAppliesTheCategoryRuleAtOnce) {
  fx->Seed("KORVA_FIN.PDV", {{{"SEQUENCIAL_PDV", 40}, {"CODIGO_PDV", 4}, {"NOME_PDV", "Caixa 4"}, {"CODIGO_EMPRESA", 1}}});
  // The invoice starts in category 7 with a till and a coupon number filled in, so the later
  // change to category 6 has something to clear.
  SeedNota(1, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 7}, {"SEQUENCIAL_PDV", 40}, {"NUMERO_CUPOM_FISCAL", 123}});
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_TRUE(e.gbCupomFiscal->Visible());
    EXPECT_FALSE(e.gbNotaReferencia->Visible());
    EXPECT_EQ(e.Height, 741);
    EXPECT_EQ(e.NFE_transferencia_icms, 1);
    // a cancelled search changes nothing
    host->ExpectResult("F_PesquisaGlobal5", ui::mrCancel);
    EXPECT_TRUE(UiDriver::Click(*e.b_categoria));
    EXPECT_EQ(f.MainTable.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").AsInteger(), 7);
    // F3 opens the search; choosing the complementary category
    host->Expect("F_PesquisaGlobal5", [](ui::TForm& d) {
      auto& p = static_cast<nf::TF_PesquisaGlobal5&>(d);
      EXPECT_NE(p.Query.SQL.Text().find("/*PRG #6753*/ descricao \"Descrição\", sequencial_categoria_pedido"),
                std::string::npos);
      // The search returns the row its query stands on, so placing the cursor on code 6 and
      // answering mrOk is how a user's choice is imitated.
      EXPECT_TRUE(p.Query.Locate("Código", core::Variant(6)));
      return ui::mrOk;
    });
    uint16_t f3 = 114;
    e.DBEdit11->OnKeyDown(e.DBEdit11, f3, 0);
    EXPECT_EQ(f.MainTable.FieldByName("DESCRICAO_CATEGORIA").AsString(), "Complemento");
    EXPECT_TRUE(e.gbNotaReferencia->Visible());
    EXPECT_FALSE(e.gbCupomFiscal->Visible());
    EXPECT_EQ(e.Height, 701);
    // Leaving the coupon category empties the fields that belong to it. Without this the invoice
    // would keep till 40 and coupon 123 under a category that no longer shows them.
    EXPECT_TRUE(f.MainTable.FieldByName("SEQUENCIAL_PDV").IsNull());
    EXPECT_TRUE(f.MainTable.FieldByName("NUMERO_CUPOM_FISCAL").IsNull());
    EXPECT_EQ(e.NFE_transferencia_icms, 0);
    EXPECT_TRUE(UiDriver::Click(*e.B_Grava));
    return ui::mrOk;
  });
  // Read as category and till in one string: "6|0" means the new category was stored and the till
  // is null, which NVL shows as 0.
  EXPECT_EQ(Nota(1, "SEQUENCIAL_CATEGORIA_PEDIDO || '|' || NVL(SEQUENCIAL_PDV, 0)").AsString(), "6|0");
}

TEST_F(EditorNotaTest, EcfAndReferencedInvoiceChecks) {
  fx->Seed("KORVA_FIN.PDV", {{{"SEQUENCIAL_PDV", 40}, {"CODIGO_PDV", 4}, {"NOME_PDV", "Caixa 4"}, {"CODIGO_EMPRESA", 1}}});
  // This is the invoice to be referenced. It is issued, so listing with "G" leaves it out and the
  // first row is invoice 1. Its id 900 and its date, the first of March 2026, are what the lookup
  // must copy into the header.
  SeedNota(9, {{"SITUACAO", "I"}, {"ID_NOTA_FISCAL", 900}, {"SERIE", "1"}, {"DATA_EMISSAO", Dia(1)}});
  SeedNota(1, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 7}});
  auto& f = Navegador("G");
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    db::TQuery& m = f.MainTable;
    // No till has code 5, so the handler warns and then raises the silent abort exception, whose
    // text is "Operation aborted". Code 4 exists and resolves to SEQUENCIAL_PDV 40.
    m.FieldByName("CODIGO_PDV").SetAsInteger(5);
    dialogs->Expect("ATENÇÃO: Equipamento ECF não cadastro. Por favor verifique!", ui::TMsgDlgType::mtWarning);
    EXPECT_EQ(testkit::Raised([&] { e.DBEdit8Exit(e.DBEdit8); }), "Operation aborted");
    EXPECT_TRUE(m.FieldByName("SEQUENCIAL_PDV").IsNull());
    m.FieldByName("CODIGO_PDV").SetAsInteger(4);
    e.DBEdit8Exit(e.DBEdit8);
    EXPECT_EQ(m.FieldByName("SEQUENCIAL_PDV").AsInteger(), 40);
    EXPECT_EQ(m.FieldByName("NOME_PDV").AsString(), "Caixa 4");
    // a typed referenced invoice: found, not found, incomplete
    m.FieldByName("ESPECIE_REFERENCIADA").SetAsString("NFE");
    m.FieldByName("SERIE_REFERENCIADA").SetAsString("1");
    m.FieldByName("NUMERO_NOTA_REFERENCIADA").SetAsInteger(9);
    e.DBEdtNotaRefExit(nullptr);
    EXPECT_EQ(m.FieldByName("ID_NOTA_FISCAL_REFERENCIA").AsInteger(), 900);
    EXPECT_EQ(m.FieldByName("DATA_EMISSAO_REFERENCIADA").AsDateTime(), core::EncodeDate(2026, 3, 1));
    m.FieldByName("NUMERO_NOTA_REFERENCIADA").SetAsInteger(8);
    dialogs->Expect("Nota de Referência não encontrada!", ui::TMsgDlgType::mtInformation);
    e.DBEdtNotaRefExit(nullptr);
    // With the number empty the reference is incomplete: no message is queued, so none may appear,
    // and the reference id must end up null instead of keeping the 900 found earlier.
    m.FieldByName("NUMERO_NOTA_REFERENCIADA").Clear();
    e.DBEdtNotaRefExit(nullptr);
    EXPECT_TRUE(m.FieldByName("ID_NOTA_FISCAL_REFERENCIA").IsNull());
    // No button is clicked here. Returning from the callback closes the editor, and the close
    // itself asks about the changed row, so the answer must be queued before the return.
    dialogs->Expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    return ui::mrCancel;
  });
}

// --- identification searches ---------------------------------------------------------------------------------

// What a search dialog offers: one column of every row, sorted.
Textos Oferecidos(nf::TF_PesquisaGlobal5& p, const std::string& coluna) {
  Textos r;
  // The loop ends past the last row, so callers must Locate their choice after calling this, not
  // before.
  for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) r.push_back(p.Query.FieldByName(coluna).AsString());
  // Sorting makes the comparison independent of the query's order. It goes by bytes, so the
  // expected lists have to be written in that same order.
  std::sort(r.begin(), r.end());
  return r;
}

// The show disables the identification searches before the user works;
// behind each button, once enabled, a cancelled search changes nothing and
// a choice is written into the row with the names that go with it, and
// saved.
TEST_F(EditorNotaTest, IdentificationSearchesWriteTheChoiceAndItsNames) {
  fx->Seed("KORVA_MAT.ESTADO", {{{"UF", "SP"}, {"NOME", "São Paulo"}}, {{"UF", "MT"}, {"NOME", "Mato Grosso"}}});
  fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 3002}, {"NOME", "Açougue Central"}}});
  SeedNota(1, {{"UF", "SP"}});
  struct Caso {
    // A pointer to member lets the table be built before any editor exists; e.*c.botao later picks
    // the button on the open form.
    ui::TSpeedButton* TF_NotasFiscaisDetalhe::*botao;
    const char* texto;  // how the search text begins
    const char* coluna;
    Textos oferecidos;
    core::Variant escolha;
    const char* campo;
    std::vector<std::pair<const char*, const char*>> nomes;  // row fields that follow the choice
  } casos[] = {
      {.botao = &TF_NotasFiscaisDetalhe::b_empresa,
       .texto = "SELECT /*PRG #6753*/ razao_social \"Razão Social\", codigo_empresa \"Código\"",
       .coluna = "Razão Social",
       .oferecidos = {"Abatedouro Norte", "Frigorífico Modelo"},  // only the user's companies
       .escolha = core::Variant(2),
       .campo = "CODIGO_EMPRESA",
       .nomes = {{"RAZAO_SOCIAL", "Abatedouro Norte"}, {"UF_EMPRESA", "PA"}}},
      {.botao = &TF_NotasFiscaisDetalhe::b_uf,
       .texto = "SELECT /*PRG #6753*/ nome \"Nome\", uf \"UF\"",
       .coluna = "Nome",
       .oferecidos = {"Mato Grosso", "São Paulo"},
       .escolha = core::Variant("MT"),
       .campo = "UF",
       .nomes = {{"DESCRICAO_UF", "Mato Grosso"}}},
      {.botao = &TF_NotasFiscaisDetalhe::b_parceiro,
       .texto = "SELECT /*PRG #6753*/ nome \"Nome\", codigo_cliente \"Código\"",
       .coluna = "Nome",
       .oferecidos = {"Açougue Central", "Supermercado Bom Preço Ltda"},
       .escolha = core::Variant(3002),
       .campo = "CODIGO_CLIENTE",
       .nomes = {{"RAZAO_SOCIAL_CLIENTE", "Açougue Central"},
                 {"NOME_CLIENTE_FORNECEDOR", "Açougue Central"},
                 {"CODIGO_CLIENTE_FORNECEDOR", "3002"}}},
  };
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    db::TQuery& m = f.MainTable;
    // Click returns false for a disabled button, which is how the disabled state is checked before
    // habilitaCampos enables the searches.
    for (const Caso& c : casos) EXPECT_FALSE(UiDriver::Click(*(e.*c.botao))) << c.campo;
    e.habilitaCampos();
    for (const Caso& c : casos) {
      std::string antes = m.FieldByName(c.campo).AsString();
      host->ExpectResult("F_PesquisaGlobal5", ui::mrCancel);
      EXPECT_TRUE(UiDriver::Click(*(e.*c.botao)));
      EXPECT_EQ(m.FieldByName(c.campo).AsString(), antes) << c.campo;
      host->Expect("F_PesquisaGlobal5", [&](ui::TForm& d) {
        auto& p = static_cast<nf::TF_PesquisaGlobal5&>(d);
        EXPECT_NE(p.Query.SQL.Text().find(c.texto), std::string::npos) << p.Query.SQL.Text();
        EXPECT_EQ(Oferecidos(p, c.coluna), c.oferecidos) << c.campo;
        // The key column is called "UF" in the state search and "Código" in the other two. The
        // std::string matters: comparing two char pointers would compare addresses, not text.
        EXPECT_TRUE(p.Query.Locate(c.campo == std::string("UF") ? "UF" : "Código", c.escolha));
        return ui::mrOk;
      });
      EXPECT_TRUE(UiDriver::Click(*(e.*c.botao)));
      EXPECT_EQ(m.FieldByName(c.campo).AsString(), c.escolha.AsString());
      for (const auto& [campo, nome] : c.nomes) EXPECT_EQ(m.FieldByName(campo).AsString(), nome) << campo;
    }
    // a typed code passes the same exit; leaving it unchanged looks nothing up
    auto consultasEstado = [&] {
      int n = 0;
      // Adds one for each logged statement that reads the state table. The match is case
      // sensitive, so "Estado" has to be spelt as in the query.
      for (const auto& s : fx->StatementLog()) n += s.sql.find("FROM KORVA_MAT.Estado") != std::string::npos;
      return n;
    };
    // Entering the edit notes the current code, MT from the search above. Changing it to SP and
    // moving away must run the lookup, while the second visit below leaves SP as it was and must
    // send no further query.
    e.edtUF->SetFocus();
    m.FieldByName("UF").SetAsString("SP");
    e.edtNumero->SetFocus();
    EXPECT_EQ(m.FieldByName("DESCRICAO_UF").AsString(), "São Paulo");
    int consultas = consultasEstado();
    e.edtUF->SetFocus();
    e.edtNumero->SetFocus();
    EXPECT_EQ(consultasEstado(), consultas);
    EXPECT_TRUE(UiDriver::Click(*e.B_Grava));
    return ui::mrOk;
  });
  // The state is SP and not the MT chosen in the search, because the code typed afterwards
  // replaced it.
  EXPECT_EQ(Nota(1, "CODIGO_EMPRESA || '|' || UF || '|' || CODIGO_CLIENTE").AsString(), "2|SP|3002");
}

// The rural properties offered are those owned by the header's partner:
// the customer's, a return's supplier's, none for a partner without an
// entity.
TEST_F(EditorNotaTest, PropertySearchOffersThePartnersProperties) {
  fx->Exec("UPDATE KORVA_FIS.EMPRESA SET RAMO_ATIVIDADE = 'AGRI' WHERE CODIGO_EMPRESA = 1");
  // Runs before customer 3002 is seeded, so the customers already there get entity 10 and 3002 is
  // left without one. Swapping the two steps would remove the case of a partner with no entity.
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 10");
  fx->Exec("UPDATE KORVA_MAT.FORNECEDOR SET ID_ENTIDADE = 11");
  fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 3002}, {"NOME", "Sem Cadastro de Entidade"}}});
  // Property 4 has no owner. It must not be offered to customer 3002, whose entity is also null,
  // so a missing entity may not be matched with a missing owner.
  fx->Seed("KORVA_VEN.PROPRIEDADE_RURAL",
           {{{"ID_PROPRIEDADE_RURAL", 1}, {"DESCRICAO", "Fazenda Santa Rita"}, {"ID_ENTIDADE", 10}},
            {{"ID_PROPRIEDADE_RURAL", 2}, {"DESCRICAO", "Fazenda Boa Vista"}, {"ID_ENTIDADE", 10}},
            {{"ID_PROPRIEDADE_RURAL", 3}, {"DESCRICAO", "Sítio do Fornecedor"}, {"ID_ENTIDADE", 11}},
            {{"ID_PROPRIEDADE_RURAL", 4}, {"DESCRICAO", "Sem Dono"}}});
  SeedNota(1, {{"ID_PROPRIEDADE_RURAL", 1}});
  SeedNota(2, {{"CODIGO_CLIENTE", 3002}});
  SeedNota(3, {{"CODIGO_CLIENTE", core::Variant::Null()}, {"CODIGO_FORNECEDOR", 7001}});
  SeedDevolucao(50, 3, 1);
  // Invoice 1 comes last because it is the only case that saves; the other two return before the
  // save and leave their invoices as they were.
  struct Caso {
    int nota;
    Textos oferecidos;
  } casos[] = {
      {.nota = 2, .oferecidos = {}},
      {.nota = 3, .oferecidos = {"Sítio do Fornecedor"}},
      {.nota = 1, .oferecidos = {"Fazenda Boa Vista", "Fazenda Santa Rita"}},
  };
  auto& f = Navegador();
  for (const Caso& c : casos) {
    ASSERT_TRUE(f.MainTable.Locate("SEQUENCIAL_NOTA_SAIDA", core::Variant(c.nota)));
    Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
      EXPECT_TRUE(e.edtPropriedade->Visible());
      EXPECT_FALSE(e.b_propriedade->Enabled());
      e.habilitaCampos();
      host->Expect("F_PesquisaGlobal5", [&](ui::TForm& d) {
        auto& p = static_cast<nf::TF_PesquisaGlobal5&>(d);
        EXPECT_EQ(Oferecidos(p, "Descrição"), c.oferecidos) << c.nota;
        // Property 2 belongs to entity 10, so Locate succeeds only for invoice 1. For the other
        // two the dialog is cancelled, and one step serves all three cases.
        return p.Query.Locate("Código", core::Variant(2)) ? ui::mrOk : ui::mrCancel;
      });
      EXPECT_TRUE(UiDriver::Click(*e.b_propriedade));
      if (c.nota != 1) return ui::mrCancel;
      EXPECT_EQ(f.MainTable.FieldByName("DESCRICAO").AsString(), "Fazenda Boa Vista");
      EXPECT_TRUE(UiDriver::Click(*e.B_Grava));
      return ui::mrOk;
    });
  }
  EXPECT_EQ(Nota(1, "ID_PROPRIEDADE_RURAL").AsInteger(), 2);
}

// Leaving a code edit acts only when its code changed since it was
// entered: an unknown ECF code is reported once, not at every exit.
TEST_F(EditorNotaTest, AnExitActsOnlyOnAChangedCode) {
  fx->Seed("KORVA_FIN.PDV", {{{"SEQUENCIAL_PDV", 40}, {"CODIGO_PDV", 4}, {"NOME_PDV", "Caixa 4"}, {"CODIGO_EMPRESA", 1}}});
  SeedNota(1, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 7}});
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    db::TQuery& m = f.MainTable;
    e.DBEdit8->SetFocus();
    m.FieldByName("CODIGO_PDV").SetAsInteger(5);
    dialogs->Expect("ATENÇÃO: Equipamento ECF não cadastro. Por favor verifique!", ui::TMsgDlgType::mtWarning);
    // Moving the focus runs the exit check, which warns and aborts, so the focus stays on DBEdit8.
    EXPECT_EQ(testkit::Raised([&] { e.DBEdit27->SetFocus(); }), "Operation aborted");
    EXPECT_EQ(e.ActiveControl(), e.DBEdit8);
    // The code is still 5, yet this second attempt must pass with no message. The refused code
    // therefore has to be remembered even though the first exit aborted; otherwise the user could
    // not leave the field.
    e.DBEdit27->SetFocus();
    EXPECT_EQ(e.ActiveControl(), e.DBEdit27);
    // Entering again and typing 4 is a real change, so the lookup runs once more and fills in the
    // till's name.
    e.DBEdit8->SetFocus();
    m.FieldByName("CODIGO_PDV").SetAsInteger(4);
    e.DBEdit27->SetFocus();
    EXPECT_EQ(m.FieldByName("NOME_PDV").AsString(), "Caixa 4");
    dialogs->Expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    return ui::mrCancel;
  });
}

// --- totals and discounts ------------------------------------------------------------------------------------

TEST_F(EditorNotaTest, DiscountsAreListedTotalledTypedAndWritten) {
  SeedNota(1, {{"TOTAL_PRODUTOS", 1400}});
  SeedNota(2);
  // Only 15,50 is expected as the total of these lines: 10 and 5.5 are counted, while the 100 of
  // type "ES" is listed in the grid but left out of the sum.
  fx->Seed("KORVA_MAT.NOTA_SAIDA_DESCONTO",
           {{{"ID_NOTA_SAIDA_DESCONTO", 1}, {"SEQUENCIAL_NOTA_SAIDA", 1}, {"TIPO", "PR"}, {"VALOR", 10}},
            {{"ID_NOTA_SAIDA_DESCONTO", 2}, {"SEQUENCIAL_NOTA_SAIDA", 1}, {"TIPO", "ES"}, {"VALOR", 100}},
            {{"ID_NOTA_SAIDA_DESCONTO", 3}, {"SEQUENCIAL_NOTA_SAIDA", 1}, {"TIPO", "SF"}, {"VALOR", 5.5}}});
  auto& f = Navegador();
  ASSERT_TRUE(f.MainTable.Locate("SEQUENCIAL_NOTA_SAIDA", core::Variant(2)));
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_FALSE(e.grdDescontos->Enabled() || e.btnModificaDesconto->Enabled());
    // An invoice with no discount lines must show "0,00" and not an empty total.
    EXPECT_EQ(e.Q_Totais.FieldByName("TOTAL_DESCONTOS").DisplayText(), "0,00");
    return ui::mrCancel;
  });
  ASSERT_TRUE(f.MainTable.Locate("SEQUENCIAL_NOTA_SAIDA", core::Variant(1)));
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_EQ(testkit::GridReader(*e.grdDescontos).Column("Tipo"), (Textos{"Promocional", "Especial", "Suframa"}));
    EXPECT_EQ(e.Q_Totais.FieldByName("TOTAL_DESCONTOS").DisplayText(), "15,50");
    EXPECT_EQ(e.txtTotalDescontos->Caption(), "15,50");
    EXPECT_EQ(e.Q_Totais.FieldByName("TOTAL_PRODUTOS").DisplayText(), "1.400,00");
    EXPECT_TRUE(e.btnModificaDesconto->Enabled());
    // "x" is swallowed, "c" gives "Concedido"
    e.PageControl1->SetActivePage(e.tbValores);
    EXPECT_TRUE(UiDriver::Click(*e.btnModificaDesconto));
    EXPECT_EQ(e.Q_Desconto_Nota.State(), db::TDataSetState::dsEdit);
    char32_t x = U'x';
    // The handler takes the character by reference and sets it to 0 to swallow it, so a letter
    // that stands for no discount type leaves DESCRICAO_TIPO unchanged.
    e.grdDescontosKeyPress(e.grdDescontos, x);
    EXPECT_EQ(x, 0U);
    EXPECT_EQ(e.Q_Desconto_Nota.FieldByName("DESCRICAO_TIPO").AsString(), "Promocional");
    char32_t c = U'c';
    e.grdDescontosKeyPress(e.grdDescontos, c);
    e.Q_Desconto_Nota.FieldByName("VALOR").SetAsFloat(12);
    e.Q_Desconto_Nota.Post();
    // written at once, and the total follows
    EXPECT_EQ(fx->Scalar("SELECT TIPO || '|' || VALOR FROM KORVA_MAT.NOTA_SAIDA_DESCONTO "
                         "WHERE ID_NOTA_SAIDA_DESCONTO = 1").AsString(),
              "CO|12");
    // The first line went from 10 to 12 and its new type still counts, so the total is 12 + 5.5 =
    // 17.5.
    EXPECT_EQ(e.Q_Totais.FieldByName("TOTAL_DESCONTOS").DisplayText(), "17,50");
    // a Suframa line posted again keeps its type
    e.Q_Desconto_Nota.Last();
    e.Q_Desconto_Nota.Edit();
    e.Q_Desconto_Nota.FieldByName("VALOR").SetAsFloat(6);
    e.Q_Desconto_Nota.Post();
    EXPECT_FALSE(e.Q_Desconto_Nota.UpdatesPending());
    // The editor is closed with cancel, yet the query below finds the new value: a posted discount
    // line is written on its own and does not wait for the header to be saved.
    return ui::mrCancel;
  });
  EXPECT_EQ(fx->Scalar("SELECT TIPO || '|' || VALOR FROM KORVA_MAT.NOTA_SAIDA_DESCONTO "
                       "WHERE ID_NOTA_SAIDA_DESCONTO = 3").AsString(),
            "SF|6");
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
}

// A discount line still being edited when the editor closes is posted,
// written, and the header saved.
TEST_F(EditorNotaTest, ClosingWithADiscountBeingEditedWritesItAndTheHeader) {
  SeedNota(1);
  fx->Seed("KORVA_MAT.NOTA_SAIDA_DESCONTO",
           {{{"ID_NOTA_SAIDA_DESCONTO", 1}, {"SEQUENCIAL_NOTA_SAIDA", 1}, {"TIPO", "PR"}, {"VALOR", 10}}});
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    e.PageControl1->SetActivePage(e.tbValores);
    EXPECT_TRUE(UiDriver::Click(*e.btnModificaDesconto));
    e.Q_Desconto_Nota.FieldByName("VALOR").SetAsFloat(30);
    // No question is queued for this close, so the open discount line has to be posted without
    // asking.
    EXPECT_TRUE(UiDriver::Click(*e.B_Sair));
    return ui::mrCancel;
  });
  EXPECT_EQ(fx->Scalar("SELECT VALOR FROM KORVA_MAT.NOTA_SAIDA_DESCONTO").AsFloat(), 30);
  // once before the discount was opened for change, once at the close
  EXPECT_EQ(NotasGravadas(), (Textos{"1", "1"}));
}

// --- tax lines -----------------------------------------------------------------------------------------------------

TEST_F(EditorNotaTest, TaxLinesAreAddedCheckedAndRemoved) {
  SeedNota(1);
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    e.PageControl1->SetActivePage(e.tbValores);
    EXPECT_TRUE(e.btnAdicionaTributacao->Enabled() && e.btnModificaTributacao->Enabled() &&
                e.btnExcluiTributacao->Enabled());
    EXPECT_EQ(e.btnExcluiTributacao->Caption(), "E&xclui   ");
    // a tax the country does not use on outgoing invoices is refused, then corrected
    host->Expect("F_NotasFiscaisTributacaoDetalhe", [&](ui::TForm& t) {
      auto& editor = static_cast<nf::TF_DetailGrid5&>(t);
      // The dialog edits the query that belongs to the invoice editor, which is why the row is
      // inspected through e and the grid shows the line as soon as the dialog closes.
      db::TQuery& q = e.Q_Tributacao_Saida;
      EXPECT_EQ(q.State(), db::TDataSetState::dsInsert);
      EXPECT_EQ(q.FieldByName("SEQUENCIAL_TRIBUTACAO_SAIDA").AsInteger(), 1);
      EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsInteger(), 1);
      EXPECT_EQ(q.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsInteger(), 1);
      // One sum checks three defaults at once: a new line must start with base, rate and tax at
      // zero and not null or left over.
      EXPECT_EQ(q.FieldByName("BASE_CALCULO").AsFloat() + q.FieldByName("ALIQUOTA").AsFloat() +
                    q.FieldByName("IMPOSTO_DEBITADO").AsFloat(),
                0);
      q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsString("5101");
      q.FieldByName("CODIGO_TIPO_IMPOSTO").SetAsInteger(2);
      q.FieldByName("BASE_CALCULO").SetAsFloat(1000);
      dialogs->Expect("Tipo imposto inválido !", ui::TMsgDlgType::mtError);
      EXPECT_EQ(testkit::Raised([&] { editor.Grava(); }), "Operation aborted");
      EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
      // The refused save closed its transaction but left the row open, so the tax can be corrected
      // and saved in the same dialog, keeping the nature of operation and the base already typed.
      q.FieldByName("CODIGO_TIPO_IMPOSTO").SetAsInteger(1);
      editor.Grava();
      return ui::mrOk;
    });
    EXPECT_TRUE(UiDriver::Click(*e.btnAdicionaTributacao));
    EXPECT_EQ(testkit::GridReader(*e.grdTributacao).Column("Tributação"), Textos{"Tributado"});
    EXPECT_EQ(fx->Scalar("SELECT CODIGO_TIPO_IMPOSTO || '|' || BASE_CALCULO FROM KORVA_FIS.TRIBUTACAO_SAIDA")
                  .AsString(),
              "1|1000");
    dialogs->Expect("Deseja excluir registro?", ui::mrYes);
    EXPECT_TRUE(UiDriver::Click(*e.btnExcluiTributacao));
    EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_FIS.TRIBUTACAO_SAIDA").AsInteger(), 0);
    EXPECT_TRUE(e.Q_Tributacao_Saida.IsEmpty());
    e.alterou_tributacao = true;  // as the tax-line editor's save marks it
    return ui::mrCancel;
  });
  // The flag set above must lead to one VALIDAR_NOTA call as the editor closes, even on cancel.
  // Its first bind is the invoice, so the list has to be exactly "1"; a second call would add an
  // entry.
  Textos validacoes;
  for (const auto& s : fx->StatementLog())
    if (s.sql.find("VALIDAR_NOTA") != std::string::npos) validacoes.push_back(s.binds.at(0).value.AsString());
  EXPECT_EQ(validacoes, Textos{"1"});
}

TEST_F(EditorNotaTest, ACompanyOnNFeAndAUserWithoutTheRightSeeTheirControlsDisabled) {
  // Three conditions are set together: the company uses NFe, the user may not change invoice
  // values, and invoice 1 has a row in the NFe text table. The tests above show the same controls
  // enabled, or the access key editable, without these rows.
  fx->Seed("KORVA_VEN.PARAMETROS", {{{"CODIGO_EMPRESA", 1}, {"UTILIZA_NFE", 1}}});
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "KORVA"}, {"ALTERAR_VALOR_NOTA", 0}}});
  fx->Seed("KORVA_MAT.ARQUIVO_TEXTO_NFE", {{{"SEQUENCIAL_NOTA_SAIDA", 1}}});
  SeedNota(1);
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    for (ui::TButton* b : {e.btnAdicionaTributacao, e.btnModificaTributacao, e.btnExcluiTributacao})
      EXPECT_FALSE(b->Enabled()) << b->Name;
    EXPECT_FALSE(e.edtValorTotal->Enabled() || e.edtTotalProdutos->Enabled());
    // The missing right locks the invoice total and the product total, not every value; the IPI
    // edit stays open.
    EXPECT_TRUE(e.edtValorIpi->Enabled());
    EXPECT_TRUE(e.edtChaveAcesso->ReadOnly);
    return ui::mrCancel;
  });
  // Only the right changes and the same browser stays open, so the editor has to read the right
  // each time it opens and not keep the earlier answer.
  fx->Exec("UPDATE KORVA_RH.FUNCIONARIO SET ALTERAR_VALOR_NOTA = 1");
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_TRUE(e.edtValorTotal->Enabled() && e.edtTotalProdutos->Enabled());
    EXPECT_EQ(e.edtValorTotal->Color, ui::clWhite);
    return ui::mrCancel;
  });
}

// --- the routines the item editors call --------------------------------------------------------------------------

TEST_F(EditorNotaTest, RoutinesForTheItemEditors) {
  SeedNota(1, {{"TOTAL_PRODUTOS", 1000}});
  fx->Seed("KORVA_FIS.CLASSIFICACAO_FISCAL", {{{"ID_CLASSIFICACAO_FISCAL", 1}, {"CODIGO_NCM", "0201.30.00"}}});
  // Expected answers further down: "06" gives "O" through the zero-rate flag and "07" through tax
  // type 2. "01" gives "N" because its flag is 0, "08" because it is an incoming operation, and
  // "99" and the empty code because they have no row.
  fx->Seed("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
           {{{"CODIGO_SITUACAO_PIS_COFINS", "06"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
             {"TRIBUTADO_ALIQUOTA_ZERO", 1}},
            {{"CODIGO_SITUACAO_PIS_COFINS", "01"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
             {"TRIBUTADO_ALIQUOTA_ZERO", 0}},
            {{"CODIGO_SITUACAO_PIS_COFINS", "07"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 2}},
            {{"CODIGO_SITUACAO_PIS_COFINS", "08"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 2}}});
  auto& f = Navegador();
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    struct Arredonda {
      double valor;
      double esperado;
    } arredonda[] = {{0.125, 0.12}, {0.135, 0.14}, {2.5, 2.5}, {1.005, 1.0}, {-0.125, -0.12}};
    for (const Arredonda& a : arredonda) EXPECT_EQ(e.ArredondaValores(a.valor, 2), a.esperado) << a.valor;
    EXPECT_EQ(e.ArredondaValores(2.5, 0), 2);

    // The registered code contains dots, but both the plain and the dotted spelling must be
    // accepted. An unknown code and an empty one are refused with the same message.
    e.validaNCM("02013000");
    e.validaNCM("0201.30.00");
    for (const char* ncm : {"0201.30.01", ""}) {
      dialogs->Expect("NCM desconhecido! Favor informar um NCM que já esteja no cadastro de Classificação Fiscal!",
                      ui::TMsgDlgType::mtError);
      EXPECT_EQ(testkit::Raised([&] { e.validaNCM(ncm); }), "Operation aborted") << ncm;
    }

    const std::pair<const char*, const char*> naturezas[] = {
        {"06", "O"}, {"01", "N"}, {"07", "O"}, {"08", "N"}, {"99", "N"}, {"", "N"}};
    for (const auto& [codigo, esperado] : naturezas)
      EXPECT_EQ(e.obrigaNaturezaReceitaNTributada(codigo), esperado) << codigo;

    EXPECT_FALSE(e.Usuario_Autorizado_Alterar_Notas());  // no employee row

    // the ICMS of an item: the procedure's results come back by reference
    double aliquota = 12, reducao = 10, base = 0, desconto = 0, despesas = 0, icms = 0;
    // Worked through: 1000 less the 10 percent reduction gives a base of 900, and 12 percent of
    // that is 108. The discount comes back as the 50 passed in first.
    e.CalculoIcms(50, 1050, 1000, 0, 0, 0, 1, true, true, aliquota, reducao, base, desconto, despesas, icms);
    EXPECT_DOUBLE_EQ(base, 900);
    EXPECT_DOUBLE_EQ(icms, 108);
    EXPECT_EQ(desconto, 50);

    // the tax summary regenerated and the lines read again; a failure
    // still reads them again and propagates
    e.GerarTributacao(1, "F", 1, 1);
    EXPECT_EQ(testkit::GridReader(*e.grdTributacao).Column("Valor"), Textos{"120,00"});
    // Deleted behind the editor's back, so its query still holds the line just read. The query
    // being empty after the failed call proves that the lines were read again; the null product
    // total is what makes the call fail.
    fx->Exec("DELETE FROM KORVA_FIS.TRIBUTACAO_SAIDA");
    fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET TOTAL_PRODUTOS = NULL");
    EXPECT_EQ(testkit::Raised([&] { e.GerarTributacao(1, "F", 1, 1); }),
              "ORA-20002: Nota fiscal sem total de produtos!");
    EXPECT_TRUE(e.Q_Tributacao_Saida.IsEmpty());
    return ui::mrCancel;
  });
}

// A return of an ordinary company opens the return tab and reports the
// materials whose units differ; a meat company's return without stock
// movement opens the cattle tab.
TEST_F(EditorNotaTest, ReturnsChooseTheirItemTab) {
  // Material 11 is in KG but its product is in CX, so it must be named in the message. Material 12
  // is in UN on both sides and must not be.
  fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 11}, {"UNIDADE", "KG"}},
                                  {{"CODIGO_MATERIAL", 12}, {"UNIDADE", "UN"}}});
  fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 1}, {"CODIGO_MATERIAL", 11}, {"UNIDADE", "CX"}},
                                 {{"SEQUENCIAL_PRODUTO", 2}, {"CODIGO_MATERIAL", 12}, {"UNIDADE", "UN"}}});
  SeedNota(1, {{"CODIGO_CLIENTE", core::Variant::Null()}, {"CODIGO_FORNECEDOR", 7001}});
  SeedDevolucao(50, 1, 1);
  fx->Seed("KORVA_MAT.ITEM_NOTA_DEVOLUCAO", {{{"ID_ITEM_NOTA_DEVOLUCAO", 1}, {"ID_ENTRADA_NOTA_DEVOLUCAO", 500},
                                              {"CODIGO_MATERIAL", 11}},
                                             {{"ID_ITEM_NOTA_DEVOLUCAO", 2}, {"ID_ENTRADA_NOTA_DEVOLUCAO", 500},
                                              {"CODIGO_MATERIAL", 12}}});
  auto& f = Navegador();
  ASSERT_EQ(f.MainTable.FieldByName("DESC_ORIGEM").AsString(), "Devolução");
  // Queued before Altera because the message belongs to the opening of the editor; queuing it
  // inside the callback would be too late.
  dialogs->Expect("Os item(s) 11 não serão listados, pois a unidade de medida no cadastro de material diverge da "
                  "unidade de medida no cadastro de produto!",
                  ui::TMsgDlgType::mtError);
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_TRUE(e.tbItensDevolucao->TabVisible);
    EXPECT_FALSE(e.tbItensGado->TabVisible);
    EXPECT_EQ(e.lblParceiro->Caption(), "Fornecedor");
    return ui::mrCancel;
  });
  fx->Exec("UPDATE KORVA_FIS.EMPRESA SET RAMO_ATIVIDADE = 'FRIG' WHERE CODIGO_EMPRESA = 1");
  fx->Exec("DELETE FROM KORVA_MAT.ITEM_NOTA_DEVOLUCAO");
  // The list is read again so that the browser's row reflects the new line of business and the
  // deleted items. With no items left, no message about units is expected this time.
  ASSERT_TRUE(UiDriver::Click(*f.B_Localiza));
  Altera(f, [&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_TRUE(e.tbItensGado->TabVisible);
    EXPECT_FALSE(e.tbItensDevolucao->TabVisible);
    return ui::mrCancel;
  });
}

}  // namespace
}  // namespace notastest
