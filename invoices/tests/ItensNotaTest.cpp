// The header editor's item lists and the work around an item's save, the
// tax-line editor and the cattle item editor, driven from the browser.
#include <gtest/gtest.h>

#include "forms/PesquisaGlobal.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisGadoItensDetalhe.h"
#include "invoices/NotasFiscaisTributacaoDetalhe.h"
#include "invoices/Vizinhos.h"
#include "invoices/tests/NotasFiscaisFixture.h"
#include "platform/core/Format.h"
#include "platform/db/Database.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"

namespace notastest {
namespace {

using nf::notas::TF_NotasFiscaisDetalhe;
using nf::notas::TF_NotasFiscaisGadoItensDetalhe;
using nf::notas::TF_NotasFiscaisTributacaoDetalhe;
using testkit::UiDriver;
using Textos = std::vector<std::string>;

// The colour two editors are expected to give a disabled edit: the rate box of an exempt tax line,
// and the quantity and unit value boxes of a user who may not change values.
constexpr ui::TColor kClMenu = static_cast<ui::TColor>(0x80000004);

// An item editor that only saves, as the base does, and notes the DIEF
// requests it receives.
class EditorFaturamentoFalso : public nf::notas::TF_EditorItensNota {
public:
  // The name must equal the one the tests pass to `host->Expect`, which is how the modal form
  // finds its step. The manual and return tests reuse this class and overwrite the name right
  // after creating it.
  explicit EditorFaturamentoFalso(ui::TComponent* owner) : nf::notas::TF_EditorItensNota(owner) {
    Name = "F_NotasFiscaisFaturamentoItensDetalhe";
  }
  // Joins the three arguments with bars so that a test can compare a whole request as one string.
  // `FloatToStr` writes a decimal comma here, so 7.5 arrives as "S|DE|7,5".
  void configurarDief(const std::string& operacao, const std::string& local, double valor) override {
    dief.push_back(operacao + "|" + local + "|" + core::FloatToStr(valor));
  }
  // The requests in the order received; nothing clears them during the editor's life.
  std::vector<std::string> dief;
};

// Holds the catalogue rows and the modal steps that the item, tax-line and cattle tests share. The
// derived fixtures add their own rows on top and rely on this `SetUp` having run first.
class ItensNotaTest : public NotasTest {
protected:
  std::vector<std::string> Schemas() const override {
    auto s = SchemasNotas();
    // The insertion point is before the last element, so the base list must not be empty, and its
    // last schema still comes after the five added here. The views schema is appended afterwards
    // and so closes the list.
    s.insert(s.end() - 1,
             {"KORVA_PEC", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO", "KORVA_VEN_VALORES_NOTA", "KORVA_VEN_VALORES_NOTA_ITENS",
              "KORVA_VEN_VALORES_NOTA_ITENS_DEVOLUCAO"});
    s.push_back("KORVA_VEN_VALORES_NOTA_ITENS_VISOES");
    return s;
  }

  // The base `SetUp` has to run first because the seeding below goes through `fx`. The header
  // editor's creator is global and is taken out again in `TearDown`.
  void SetUp() override {
    NotasTest::SetUp();
    nf::InstalaPesquisas();
    nf::notas::SetCriadorEditorNota(nf::notas::CriaNotasFiscaisDetalhe);
    // Price table 7 is the guideline table: the saves below look up a missing guideline price
    // there, which is why the `ITEM_PRECO` rows of the tests use 7 for the price that should be
    // found.
    fx->Seed("KORVA.CONFIG_KORVA", {{{"ATIVA_LOG_AUDITORIA", 1}, {"TABELA_PAUTA", 7}, {"MOEDA_NACIONAL", 1}}});
    fx->Seed("KORVA_FIS.PAIS", {{{"ID_PAIS", 1058}, {"NOME", "Brasil"}}});
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET ID_PAIS = 1058");
    fx->Seed("KORVA_FIS.TIPO_IMPOSTO", {{{"CODIGO_TIPO_IMPOSTO", 1}, {"DESCRICAO", "ICMS"}, {"SAIDA", 1}},
                                        {{"CODIGO_TIPO_IMPOSTO", 2}, {"DESCRICAO", "IPI"}, {"SAIDA", 1}}});
    fx->Seed("KORVA_FIS.PAIS_TIPO_IMPOSTO", {{{"ID_PAIS", 1058}, {"CODIGO_TIPO_IMPOSTO", 1}},
                                             {{"ID_PAIS", 1058}, {"CODIGO_TIPO_IMPOSTO", 2}}});
    // One code for each outcome of the CFOP checks: 5101 is outgoing and inside the state, 6101 is
    // outgoing but outside it, and 1202 is incoming and therefore refused on an outgoing item.
    // Changing a kind or an operation here changes which refusal the tests see.
    fx->Seed("KORVA_MAT.NATUREZA_OPERACAO",
             {{{"CODIGO_NATUREZA_OPERACAO", "5101"}, {"NOME", "Venda"}, {"OPERACAO", "S"}, {"TIPO_NATUREZA", "DE"}},
              {{"CODIGO_NATUREZA_OPERACAO", "6101"}, {"NOME", "Venda fora do estado"}, {"OPERACAO", "S"},
               {"TIPO_NATUREZA", "FE"}},
              {{"CODIGO_NATUREZA_OPERACAO", "1202"}, {"NOME", "Devolução de venda"}, {"OPERACAO", "E"},
               {"TIPO_NATUREZA", "DE"}}});
    // The one NCM on record. It is stored with dots while the seeded items carry it as 02013000,
    // and their saves pass; 0201.99.99 is the unknown one.
    fx->Seed("KORVA_FIS.CLASSIFICACAO_FISCAL", {{{"ID_CLASSIFICACAO_FISCAL", 1}, {"CODIGO_NCM", "0201.30.00"}}});
    // The key (10) and the code (110) differ on purpose for the lookups: billing items refer to
    // the product by key, manual items by code. The two descriptions differ as well, so a list
    // shows which one it used.
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 10}, {"CODIGO_PRODUTO", 110}, {"DESCRICAO", "Alcatra"},
                                    {"DESCRICAO_FATURAMENTO", "Alcatra resfriada"}}});
    // Drops the seeding statements, so that searches of the log see what the test itself caused.
    fx->ClearLog();
  }

  // The creators outlive the test, so they are reset here before the base fixture is torn down.
  // Just the billing item creator is covered; a test that installs the manual or return creator
  // has to reset it in its own body.
  void TearDown() override {
    nf::notas::SetCriadorEditorNota(nullptr);
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::faturamento, nullptr);
    NotasTest::TearDown();
  }

  // A billing item of invoice 1: 2 units weighing 10 kg at 20 by weight,
  // CFOP 5101, ICMS 24 over 200, PIS situation 01 and COFINS 99.
  void SeedItem(int id, const testkit::Row& extra = {}) {
    // `extra` adds columns to these defaults or replaces them. Replacing PESO with 12 at a price
    // of 10.01, for example, makes the list show 12 × 10.01 = 120,12 for a meat company.
    fx->Seed("KORVA_VEN.ITEM_SAIDA_PRODUTO", {Com({{"ID_ITEM_SAIDA_PRODUTO", id},
                                                    {"SEQUENCIAL_NOTA_SAIDA", 1},
                                                    {"SEQUENCIAL_PRODUTO", 10},
                                                    {"QUANTIDADE", 2},
                                                    {"PESO", 10},
                                                    {"VALOR_UNITARIO", 20},
                                                    {"VALOR_UNITARIO_PAUTA", 0},
                                                    {"TIPO_UNIDADE_MEDIDA", "P"},
                                                    {"CODIGO_NATUREZA_OPERACAO", "5101"},
                                                    {"CODIGO_NCM", "02013000"},
                                                    {"BASE_CALCULO_ICMS", 200},
                                                    {"ALIQUOTA_ICMS_NFE", 12},
                                                    {"VALOR_ICMS_NFE", 24},
                                                    {"SITUACAO_TRIBUTARIA_PIS", "01"},
                                                    {"SITUACAO_TRIBUTARIA_COFINS", "99"}},
                                                   extra)});
  }

  // The browser on its first invoice in issue, and "&Altera" with `passo`.
  void Altera(std::function<int(TF_NotasFiscaisDetalhe&)> passo) {
    // Opens the browser again on each call, so settings changed in the database beforehand apply
    // to this opening. A caller that loops has to free the browser between calls.
    auto& f = Abre();
    Lista(f, "G");
    f.MainTable.First();
    // The expectation must be registered before the click, because the click opens the editor
    // modally and runs `passo` before it returns. The value `passo` returns becomes the editor's
    // modal result.
    host->Expect("F_NotasFiscaisDetalhe",
                 [passo](ui::TForm& e) { return passo(static_cast<TF_NotasFiscaisDetalhe&>(e)); });
    ASSERT_TRUE(UiDriver::Click(*f.B_Altera));
  }

  // "&Modifica" of the billing tab, with `passo` in the item editor.
  void ModificaItem(TF_NotasFiscaisDetalhe& e, std::function<void(nf::TF_DetailGrid5&, db::TQuery&)> passo) {
    // The tab is made active before its button is clicked. The step then receives the header
    // editor's own `Q_Item_Saida`, the dataset the item editor works on, so a value set through it
    // is what `Grava` saves.
    e.PageControl1->SetActivePage(e.tbItensFaturamento);
    host->Expect("F_NotasFiscaisFaturamentoItensDetalhe", [&e, passo](ui::TForm& t) {
      // Capturing `e` by reference holds because the step runs inside the click below, while the
      // header editor is still open. The cast relies on the installed creator producing a
      // `TF_DetailGrid5` descendant.
      passo(static_cast<nf::TF_DetailGrid5&>(t), e.Q_Item_Saida);
      return ui::mrOk;
    });
    EXPECT_TRUE(UiDriver::Click(*e.B_Modifica));
  }

  // Call this before the item editor is opened. `TearDown` removes the creator, so the tests that
  // use it need no cleanup of their own.
  void InstalaEditorFaturamento() {
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::faturamento, [](ui::TComponent* owner) {
      return static_cast<nf::notas::TF_EditorItensNota*>(ui::Create<EditorFaturamentoFalso>(owner));
    });
  }

  // `coluna` is pasted into the SELECT, so it may be an expression as well as a name; the tests
  // join several columns with `||` to compare them in one go. The value comes from the database,
  // not from the row being edited.
  core::Variant Item(int id, const std::string& coluna) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = " +
                      std::to_string(id));
  }

  // Like `Item`, but fixed to invoice 1, the invoice these tests seed. It tells what was written
  // apart from what the header editor merely shows.
  core::Variant Nota(const std::string& coluna) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1");
  }

  // Used after a save or a refusal to check that neither leaves a transaction open on the
  // application's database.
  bool EmTransacao() { return db::DatabaseByName(nf::kDataBase).InTransaction(); }
};

// --- the billing list ---------------------------------------------------------------------------------

// An item weighed from batches shows their weight as its quantity and
// prices it; a meat company lists its items as stored, by their billing
// descriptions; in the national currency of country 5860 the invoice price
// has no decimals.
TEST_F(ItensNotaTest, BillingListPricesBatchesAndFollowsTheCompany) {
  SeedNota(1);
  // 10 kg at 20 make 200, and the list is expected to show 180,00, which is what 10 % off gives.
  SeedItem(1, {{"DESCONTO", 10}});
  // The stored weight (12), the quantity (3) and the batch total (10.5 + 4.25 = 14.75) all differ,
  // so each expected figure reveals its source. By batches the price is 14.75 × 10.01 = 147.6475,
  // shown as 147,65, or as 148 without decimals; by stored weight it is 120,12.
  SeedItem(2, {{"QUANTIDADE", 3}, {"PESO", 12}, {"VALOR_UNITARIO", 10.01}});
  fx->Seed("KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE", {{{"ID_ITEM_SAIDA_PRODUTO_LOTE", 1}, {"ID_ITEM_SAIDA_PRODUTO", 2},
                                                  {"PESO", 10.5}},
                                                 {{"ID_ITEM_SAIDA_PRODUTO_LOTE", 2}, {"ID_ITEM_SAIDA_PRODUTO", 2},
                                                  {"PESO", 4.25}}});
  // The three cases change one setting at a time: country 5860 alters just the invoice price, and
  // the activity "FRIG" alters the quantity, total and description of the item that has batches.
  struct Caso {
    const char* ramo;
    int pais;
    Textos quantidades, totais, descricoes;
    std::string precoLotes;  // PRECO_NOTA_FISCAL of item 2
  } casos[] = {
      {.ramo = "", .pais = 1058, .quantidades = {"2,000", "14,750"}, .totais = {"180,00", "147,65"},
       .descricoes = {"Alcatra", "Alcatra"}, .precoLotes = "147,65"},
      {.ramo = "", .pais = 5860, .quantidades = {"2,000", "14,750"}, .totais = {"180,00", "147,65"},
       .descricoes = {"Alcatra", "Alcatra"}, .precoLotes = "148"},
      {.ramo = "FRIG", .pais = 1058, .quantidades = {"2,000", "3,000"}, .totais = {"180,00", "120,12"},
       .descricoes = {"Alcatra resfriada", "Alcatra resfriada"}, .precoLotes = "120,12"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.ramo) + " " + std::to_string(c.pais));
    // Both updates come before `Altera`, since the editor opened there has to see the case's
    // company and country.
    fx->Exec(std::string("UPDATE KORVA_FIS.EMPRESA SET RAMO_ATIVIDADE = '") + c.ramo + "'");
    fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = " + std::to_string(c.pais));
    Altera([&](TF_NotasFiscaisDetalhe& e) {
      EXPECT_TRUE(e.tbItensFaturamento->TabVisible);
      EXPECT_TRUE(e.B_Modifica->Enabled());
      testkit::GridReader g(*e.grdItensFaturamento);
      EXPECT_EQ(g.Column("Qtde"), c.quantidades);
      EXPECT_EQ(g.Column("Valor Total"), c.totais);
      EXPECT_EQ(g.Column("Descrição"), c.descricoes);
      // Both items are stored with unit type "P", which the list shows by its caption.
      EXPECT_EQ(g.Column("Unidade"), (Textos{"Peso", "Peso"}));
      // Moves to item 2, the one with batches, because the field below is read from the current
      // row.
      e.Q_Item_Saida.Last();
      EXPECT_EQ(e.Q_Item_Saida.FieldByName("PRECO_NOTA_FISCAL").AsString(), c.precoLotes);
      return ui::mrCancel;
    });
    // Frees this case's browser so that the next pass opens a new one under the changed settings.
    browser->Free();
  }
}

// --- saving a billing item -------------------------------------------------------------------------------

// Each before-post refusal shows its box, ends the save silently, rolls it
// back and leaves the item in edit state for correction; a deferred share of
// exactly 100 % is accepted.
TEST_F(ItensNotaTest, BillingItemRefusalsRollTheSaveBackAndKeepEditing) {
  SeedNota(1, {{"TOTAL_PRODUTOS", 200}});
  SeedItem(1);
  InstalaEditorFaturamento();
  // The two percentages lie just outside the accepted range of 0 to 100, so a check that is off at
  // either limit shows up here.
  struct Caso {
    const char* campo;
    core::Variant valor;
    const char* mensagem;
  } casos[] = {
      {"ICMS_DIFERIDO", core::Variant(100.01),
       "Atenção! Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"},
      {"ICMS_DIFERIDO", core::Variant(-0.01),
       "Atenção! Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"},
      {"VALOR_ICMS_ST", core::Variant(-1), "O Valor do imposto ICMS-ST não pode ser negativo! Por favor verifique!"},
      {"CODIGO_NCM", core::Variant("0201.99.99"),
       "NCM desconhecido! Favor informar um NCM que já esteja no cadastro de Classificação Fiscal!"},
  };
  Altera([&](TF_NotasFiscaisDetalhe& e) {
    ModificaItem(e, [&](nf::TF_DetailGrid5& editor, db::TQuery& q) {
      for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // A second, valid change goes along with each bad value. If the refused save had written
        // anything, the stored weight would be 11 instead of the seeded 10.
        q.FieldByName("PESO").SetAsFloat(11);
        // The good value is kept and put back at the end of the pass. Without that, the next case
        // would still carry this one's error and might be refused with the wrong message.
        core::Variant antes = q.FieldByName(c.campo).Value();
        q.FieldByName(c.campo).SetValue(c.valor);
        // The box has to be expected before the save that raises it, as the dialog appears while
        // `Grava` is running.
        dialogs->Expect(c.mensagem, ui::TMsgDlgType::mtError);
        // The user has already seen the reason in the box, so what ends the save is the silent
        // abort exception, recognised here by its standard text.
        EXPECT_EQ(testkit::Raised([&] { editor.Grava(); }), "Operation aborted");
        EXPECT_EQ(q.State(), db::TDataSetState::dsEdit);
        EXPECT_FALSE(EmTransacao());
        EXPECT_EQ(Item(1, "PESO").AsFloat(), 10);
        q.FieldByName(c.campo).SetValue(antes);
      }
      // The table was empty at the start, so a count of zero shows that none of the four refused
      // saves left tax lines behind.
      EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_FIS.TRIBUTACAO_SAIDA").AsInteger(), 0);
      // Exactly 100 is the highest share accepted. The row still holds the weight of 11 from the
      // loop, so this save writes both values, as the checks after the editor closes confirm.
      q.FieldByName("ICMS_DIFERIDO").SetAsFloat(100);
      editor.Grava();
    });
    // Cancelling the header does not undo the item: its save was committed on its own, and the
    // values are still there afterwards.
    return ui::mrCancel;
  });
  EXPECT_EQ(Item(1, "ICMS_DIFERIDO").AsFloat(), 100);
  EXPECT_EQ(Item(1, "PESO").AsFloat(), 11);
}

// A good save fills what the row derives (product, unit caption, guideline
// price, negative DIFAL values zeroed), writes the COFINS situation from the
// PIS one, and regenerates the tax lines from the item as written.
TEST_F(ItensNotaTest, GoodBillingSaveWritesCofinsFromPisAndRegeneratesTheTaxLines) {
  SeedNota(1, {{"TOTAL_PRODUTOS", 200}});
  // The usual seed has a guideline price of 0; here it is null, so that the save has a missing
  // price to fill in.
  SeedItem(1, {{"VALOR_UNITARIO_PAUTA", core::Variant::Null()}});
  // Two decoys surround the right price: a zero in table 7, which must be skipped, and 99 in table
  // 8, which is not the configured table. Only 18.5 satisfies both conditions.
  fx->Seed("KORVA_VEN.ITEM_PRECO", {{{"ID_ITEM_PRECO", 1}, {"SEQUENCIAL_TABELA_PRECO", 7}, {"SEQUENCIAL_PRODUTO", 10},
                                     {"PRECO", 0}},
                                    {{"ID_ITEM_PRECO", 2}, {"SEQUENCIAL_TABELA_PRECO", 8}, {"SEQUENCIAL_PRODUTO", 10},
                                     {"PRECO", 99}},
                                    {{"ID_ITEM_PRECO", 3}, {"SEQUENCIAL_TABELA_PRECO", 7}, {"SEQUENCIAL_PRODUTO", 10},
                                     {"PRECO", 18.5}}});
  InstalaEditorFaturamento();
  Altera([&](TF_NotasFiscaisDetalhe& e) {
    ModificaItem(e, [&](nf::TF_DetailGrid5& editor, db::TQuery& q) {
      EXPECT_EQ(q.State(), db::TDataSetState::dsEdit);
      // Cleared so that the save has to restore it; the stored row is expected to hold product 10
      // again.
      q.FieldByName("SEQUENCIAL_PRODUTO").Clear();
      q.FieldByName("TIPO_UNIDADE_MEDIDA").SetAsString("U");
      // The stored COFINS situation is 99, so finding 06 in both columns afterwards proves that
      // the save copied it from PIS.
      q.FieldByName("SITUACAO_TRIBUTARIA_PIS").SetAsString("06");
      // Base and amount both move away from the seeded 200 and 24. Tax lines showing 300 and 36
      // were therefore built from the item as saved, not from its earlier values.
      q.FieldByName("BASE_CALCULO_ICMS").SetAsFloat(300);
      q.FieldByName("VALOR_ICMS_NFE").SetAsFloat(36);
      // One negative and one positive value go in together: the -5 must be stored as 0, while the
      // 2 set next must survive.
      q.FieldByName("VALOR_ICMS_INTER_UF_REM").SetAsFloat(-5);
      q.FieldByName("VALOR_COMBATE_POBREZA").SetAsFloat(2);
      // From here on the log holds the save and what follows it, which the check of the order at
      // the end depends on.
      fx->ClearLog();
      editor.Grava();
      EXPECT_EQ(q.FieldByName("DESCRICAO_TIPO_UNIDADE").AsString(), "Unidade");
    });
    EXPECT_FALSE(EmTransacao());
    // Read from the header editor while it is still open, so its tax grid must have been refreshed
    // by the item's save without being reopened.
    EXPECT_EQ(testkit::GridReader(*e.grdTributacao).Column("Base Cálculo"), Textos{"300,00"});
    EXPECT_EQ(testkit::GridReader(*e.grdTributacao).Column("Valor"), Textos{"36,00"});
    return ui::mrCancel;
  });
  EXPECT_EQ(Item(1, "SITUACAO_TRIBUTARIA_PIS || '|' || SITUACAO_TRIBUTARIA_COFINS").AsString(), "06|06");
  EXPECT_EQ(Item(1, "SEQUENCIAL_PRODUTO").AsInteger(), 10);
  EXPECT_EQ(Item(1, "VALOR_UNITARIO_PAUTA").AsFloat(), 18.5);
  EXPECT_EQ(Item(1, "VALOR_ICMS_INTER_UF_REM").AsFloat(), 0);
  EXPECT_EQ(Item(1, "VALOR_COMBATE_POBREZA").AsFloat(), 2);
  EXPECT_EQ(fx->Scalar("SELECT CODIGO_NATUREZA_OPERACAO || '|' || IMPOSTO_DEBITADO FROM KORVA_FIS.TRIBUTACAO_SAIDA")
                .AsString(),
            "5101|36");
  // the item's update is written before the tax summary is regenerated
  Textos ordem;
  // The update is recognised by how the statement begins, the regeneration by a name anywhere in
  // its text. The log keeps execution order, so the list built here has the two steps in the order
  // they ran.
  for (const auto& s : fx->StatementLog()) {
    if (s.sql.rfind("UPDATE KORVA_VEN.ITEM_SAIDA_PRODUTO", 0) == 0) ordem.push_back("item");
    if (s.sql.find("gera_tributacao_resumida") != std::string::npos) ordem.push_back("tributacao");
  }
  // Must be an ASSERT: with fewer than two entries the indexing below would read past the end of
  // the vector.
  ASSERT_GE(ordem.size(), 2u);
  EXPECT_EQ(ordem[0], "item");
  EXPECT_EQ(ordem[1], "tributacao");
}

// With the weight method, the invoice's weights are recalculated from the
// items as just written, inside the item's save: the header shows them, the
// header's own unsaved change stays unsaved and in the row, and a save that
// fails later undoes the recalculation with the item.
TEST_F(ItensNotaTest, WeightRecalculationSeesTheItemAndCommitsNothingOfTheHeader) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_B'");
  // The net weight of 15 is the sum of the two items, 10 + 5. The gross weight starts at a
  // different value, 16, so a result of 30 for both shows that both were recalculated.
  SeedNota(1, {{"TOTAL_PRODUTOS", 200}, {"PESO_LIQUIDO", 15}, {"PESO_BRUTO", 16}});
  SeedItem(1);
  SeedItem(2, {{"PESO", 5}});
  InstalaEditorFaturamento();
  Altera([&](TF_NotasFiscaisDetalhe& e) {
    db::TQuery& m = *e.MainTable;
    // Puts the header in edit state with a change of its own, which the item's save must neither
    // write nor lose.
    m.FieldByName("OBSERVACOES").SetAsString("Ainda não gravar");
    ModificaItem(e, [&](nf::TF_DetailGrid5& editor, db::TQuery& q) {
      // The new total is 25 + 5 = 30. If the recalculation ran before the item was written, it
      // would still find 15.
      q.FieldByName("PESO").SetAsFloat(25);
      fx->ClearLog();
      editor.Grava();
      EXPECT_FALSE(EmTransacao());
      EXPECT_EQ(Nota("PESO_LIQUIDO || '|' || PESO_BRUTO").AsString(), "30|30");
      // The weights reached the invoice row but the pending remark did not, so the item's save did
      // not post the header's edit.
      EXPECT_TRUE(Nota("OBSERVACOES").IsNull());
      for (const auto& s : fx->StatementLog())
        if (s.sql.find("CALCULA_PESO_B") != std::string::npos) {
          // The recalculation runs inside the item's transaction. A commit in its own statement
          // would make the weights permanent before the save could still fail, and the rollback
          // below could no longer undo them.
          EXPECT_EQ(s.sql.find("Commit"), std::string::npos);
        }

      // a failure after the recalculation rolls it back with the item
      q.Edit();
      // If this save went through, the net weight would become 40 + 5 = 45, so the 25 and 30 read
      // afterwards can only be the earlier committed values.
      q.FieldByName("PESO").SetAsFloat(40);
      // The handler runs late in the save, after the recalculation, so throwing here tests the
      // rollback of work already done rather than a refusal beforehand.
      editor.OnCommit = [](int) { throw core::Exception("Falha ao gravar"); };
      EXPECT_EQ(testkit::Raised([&] { editor.Grava(); }), "Falha ao gravar");
      EXPECT_EQ(q.State(), db::TDataSetState::dsEdit);
      EXPECT_EQ(Item(1, "PESO").AsFloat(), 25);
      EXPECT_EQ(Nota("PESO_LIQUIDO").AsFloat(), 30);
      // The failing handler is replaced, so closing the editor cannot run into the same exception.
      editor.OnCommit = [](int) {};
      // The failed save left the item in edit state with 40 typed in, so closing the editor asks
      // about it. The answer has to be queued before the step returns.
      dialogs->Expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    });
    EXPECT_EQ(m.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(m.FieldByName("OBSERVACOES").AsString(), "Ainda não gravar");
    // The row held in memory shows 30 as well: neither the original 15 nor the 45 of the failed
    // save remains in it.
    EXPECT_EQ(m.FieldByName("PESO_LIQUIDO").AsFloat(), 30);
    EXPECT_EQ(m.FieldByName("PESO_BRUTO").AsFloat(), 30);
    // A second answer, this time for the header's own remark, which is still pending when this
    // editor closes.
    dialogs->Expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    return ui::mrCancel;
  });
  EXPECT_TRUE(Nota("OBSERVACOES").IsNull());
}

// A manual item's save checks its CFOP (an outgoing one, of the kind the
// states call for when the invoice checks CFOPs, and required under the
// unrestricted method), copies the NF-e rates into the item's own and the
// PIS situation into COFINS, and regenerates the tax lines.
TEST_F(ItensNotaTest, ManualItemSaveChecksTheCfopAndCopiesRatesAndSituations) {
  SeedNota(1, {{"ORIGEM", "M"}, {"UF", "SP"}, {"TOTAL_PRODUTOS", 200}});
  // The item's own ICMS and IPI columns are left out and the two situations differ, so the values
  // read at the end must come from the copies made by the save.
  fx->Seed("KORVA_MAT.ITEM_NOTA_SERVICO", {{{"ID_ITEM_NOTA_SERVICO", 5},
                                            {"SEQUENCIAL_ITEM_NOTA_SERVICO", 5},
                                            {"SEQUENCIAL_NOTA_SAIDA", 1},
                                            {"DESCRICAO", "Serviço de desossa"},
                                            {"QUANTIDADE", 1},
                                            {"VALOR_UNITARIO", 200},
                                            {"VALOR_TOTAL", 200},
                                            {"CODIGO_PRODUTO", 110},
                                            {"CODIGO_NATUREZA_OPERACAO", "5101"},
                                            {"CODIGO_NCM", "02013000"},
                                            {"ALIQUOTA_ICMS_NFE", 12},
                                            {"ALIQUOTA_IPI_NFE", 5},
                                            {"SITUACAO_TRIBUTARIA_PIS", "01"},
                                            {"SITUACAO_TRIBUTARIA_COFINS", "99"}}});
  // The price belongs to product key 10, while the manual item names the product by its code, 110.
  // Finding 18.5 needs both the code resolved and table 7.
  fx->Seed("KORVA_VEN.ITEM_PRECO", {{{"ID_ITEM_PRECO", 1}, {"SEQUENCIAL_TABELA_PRECO", 7}, {"SEQUENCIAL_PRODUTO", 10},
                                     {"PRECO", 18.5}}});
  nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::avulsa, [](ui::TComponent* owner) {
    // The class names itself as the billing editor, so the name is replaced before the form is
    // handed over; otherwise the expectation below would not match it.
    auto* f = ui::Create<EditorFaturamentoFalso>(owner);
    f->Name = "F_NotasFiscaisAvulsasItensDetalhe";
    return static_cast<nf::notas::TF_EditorItensNota*>(f);
  });
  Altera([&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_TRUE(e.tbItensAvulsa->TabVisible);
    EXPECT_EQ(testkit::GridReader(*e.grdItensAvulsa).Column("Descrição"), Textos{"Serviço de desossa"});
    // Switches on the check of the code's kind against the states. Without it, 6101 would be
    // accepted as an outgoing code.
    e.valida_cfop = 1;
    e.PageControl1->SetActivePage(e.tbItensAvulsa);
    host->Expect("F_NotasFiscaisAvulsasItensDetalhe", [&](ui::TForm& t) {
      auto& editor = static_cast<nf::TF_DetailGrid5&>(t);
      db::TQuery& q = e.Q_Item_Servico;
      // The first code exists but is incoming, so it gets the same message as an unknown one. The
      // second is outgoing, but its kind is outside the state, which does not fit an invoice to
      // SP.
      const std::pair<const char*, const char*> recusas[] = {
          {"1202", "Natureza de Operação inexistente !"},
          {"6101", "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!"},
      };
      for (const auto& [cfop, mensagem] : recusas) {
        q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsString(cfop);
        dialogs->Expect(mensagem, ui::TMsgDlgType::mtError);
        EXPECT_EQ(testkit::Raised([&] { editor.Grava(); }), "Operation aborted") << cfop;
        EXPECT_EQ(q.State(), db::TDataSetState::dsEdit);
      }
      // a changed ST value reaches the item editor with the item's nature
      auto& falso = static_cast<EditorFaturamentoFalso&>(editor);
      // Setting the field is enough to send the request; no save is involved. The last code typed
      // was 6101, of kind FE, yet the expected request carries DE.
      q.FieldByName("VALOR_ICMS_ST").SetAsFloat(7.5);
      EXPECT_EQ(falso.dief, Textos{"S|DE|7,5"});
      q.FieldByName("VALOR_ICMS_ST").Clear();
      // Under this method an empty CFOP is refused, and the box is an information one instead of
      // an error. The field is set on the open header editor, so it applies to the next save at
      // once.
      e.v_calculo_faturamento = "METODO_C";
      q.FieldByName("CODIGO_NATUREZA_OPERACAO").Clear();
      dialogs->Expect("O campo natureza operação não pode ser nulo!", ui::TMsgDlgType::mtInformation);
      EXPECT_EQ(testkit::Raised([&] { editor.Grava(); }), "Operation aborted");
      EXPECT_FALSE(EmTransacao());
      // Restoring a valid code lifts the last refusal, and the same editor can then save the row
      // it kept in edit state.
      q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsString("5101");
      q.FieldByName("SITUACAO_TRIBUTARIA_PIS").SetAsString("06");
      editor.Grava();
      EXPECT_EQ(q.FieldByName("DESCRICAO_NATUREZA_OPERACAO").AsString(), "Venda");
      return ui::mrOk;
    });
    EXPECT_TRUE(UiDriver::Click(*e.b_modifica_item));
    EXPECT_EQ(testkit::GridReader(*e.grdTributacao).Column("Valor"), Textos{"24,00"});
    return ui::mrCancel;
  });
  // `TearDown` resets just the billing creator, so this one is removed here to keep it from
  // reaching later tests.
  nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::avulsa, nullptr);
  // Read in order: the ICMS and IPI rates copied from the NF-e ones, COFINS taken from PIS instead
  // of the seeded 99, and the guideline price from table 7.
  EXPECT_EQ(fx->Scalar("SELECT ICMS || '|' || IPI || '|' || SITUACAO_TRIBUTARIA_COFINS || '|' || "
                       "VALOR_UNITARIO_PAUTA FROM KORVA_MAT.ITEM_NOTA_SERVICO").AsString(),
            "12|5|06|18,5");
}

// A return item's save refuses a deferred share over 100 %, takes the NCM
// shown (the NF-e item's when the item has none), writes COFINS from PIS and
// the CFOP from the return's, and regenerates the tax lines.
TEST_F(ItensNotaTest, ReturnItemSaveTakesTheNcmShownAndWritesCofinsFromPis) {
  // A return goes to a supplier, so the customer is emptied and the supplier set in its place.
  SeedNota(1, {{"CODIGO_CLIENTE", core::Variant::Null()}, {"CODIGO_FORNECEDOR", 7001}, {"TOTAL_PRODUTOS", 200}});
  SeedDevolucao(50, 1, 1);
  fx->Seed("KORVA_MAT.UNIDADE_MEDIDA", {{{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"DESCRICAO", "Quilograma"}}});
  fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 11}, {"DESCRICAO", "Sebo bovino"}, {"UNIDADE", "KG"}}});
  // The return item below points to this NF-e item through 900 and has no NCM of its own, so this
  // code is what the list shows and what the save must store.
  fx->Seed("KORVA_NFE.ITEM_NOTA", {{{"ID_ITEM_NOTA", 900}, {"ID_NOTA_FISCAL", 1}, {"NCM_I05", "0201.30.00"}}});
  fx->Seed("KORVA_MAT.ITEM_NOTA_DEVOLUCAO", {{{"ID_ITEM_NOTA_DEVOLUCAO", 1},
                                              {"ID_ENTRADA_NOTA_DEVOLUCAO", 500},
                                              {"CODIGO_MATERIAL", 11},
                                              {"CODIGO_UNIDADE_DIGITADA", "KG"},
                                              {"QUANTIDADE_DIGITADA", 10},
                                              {"QUANTIDADE", 10},
                                              {"VALOR_UNITARIO", 3},
                                              {"VALOR_TOTAL", 30},
                                              {"CODIGO_NATUREZA_OPERACAO", "5101"},
                                              {"ID_ITEM_NOTA", 900},
                                              {"SITUACAO_TRIBUTARIA_PIS", "01"},
                                              {"SITUACAO_TRIBUTARIA_COFINS", "99"}}});
  nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::devolucao, [](ui::TComponent* owner) {
    auto* f = ui::Create<EditorFaturamentoFalso>(owner);
    f->Name = "F_NotasFiscaisDevolucaoItensDetalhe";
    return static_cast<nf::notas::TF_EditorItensNota*>(f);
  });
  Altera([&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_TRUE(e.tbItensDevolucao->TabVisible);
    testkit::GridReader g(*e.grdItensDevolucao);
    EXPECT_EQ(g.Column("Nome"), Textos{"Sebo bovino"});
    EXPECT_EQ(g.Column("Valor Total"), Textos{"30,00"});
    e.PageControl1->SetActivePage(e.tbItensDevolucao);
    host->Expect("F_NotasFiscaisDevolucaoItensDetalhe", [&](ui::TForm& t) {
      auto& editor = static_cast<nf::TF_DetailGrid5&>(t);
      db::TQuery& q = e.Q_Item_Devolucao;
      EXPECT_EQ(q.FieldByName("UNIDADE_MEDIDA").AsString(), "Quilograma");
      // The same limit and message as for billing items. Clearing the field afterwards shows that
      // an empty share passes.
      q.FieldByName("ICMS_DIFERIDO").SetAsFloat(101);
      dialogs->Expect("Atenção! Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!",
                      ui::TMsgDlgType::mtError);
      EXPECT_EQ(testkit::Raised([&] { editor.Grava(); }), "Operation aborted");
      EXPECT_EQ(q.State(), db::TDataSetState::dsEdit);
      q.FieldByName("ICMS_DIFERIDO").Clear();
      q.FieldByName("SITUACAO_TRIBUTARIA_PIS").SetAsString("06");
      editor.Grava();
      return ui::mrOk;
    });
    EXPECT_TRUE(UiDriver::Click(*e.b_modifica_item_devolucao));
    EXPECT_EQ(testkit::GridReader(*e.grdTributacao).Column("Valor"), Textos{"24,00"});
    return ui::mrCancel;
  });
  // As with the manual items, the fixture does not reset this creator, so the test does.
  nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::devolucao, nullptr);
  // The NCM is stored with its dots, just as the NF-e item has it, and COFINS has changed from 99
  // to the 06 typed for PIS.
  EXPECT_EQ(fx->Scalar("SELECT CODIGO_NCM || '|' || SITUACAO_TRIBUTARIA_COFINS || '|' || CODIGO_NATUREZA_OPERACAO "
                       "FROM KORVA_MAT.ITEM_NOTA_DEVOLUCAO").AsString(),
            "0201.30.00|06|5101");
}

// --- the tax-line editor ---------------------------------------------------------------------------------

class TributacaoTest : public ItensNotaTest {
protected:
  // A tax line of invoice 1.
  void SeedLinha(int id, int imposto, int tipo, double base, double aliquota, double valor) {
    // Stores the figures as given and calculates nothing, so a test can seed combinations the
    // editor would not produce, such as a rate of 0 with an amount of 3. Tax 1 is ICMS and 2 is
    // IPI; the CFOP is fixed at 5101.
    fx->Seed("KORVA_FIS.TRIBUTACAO_SAIDA", {{{"SEQUENCIAL_TRIBUTACAO_SAIDA", id},
                                             {"SEQUENCIAL_NOTA_SAIDA", 1},
                                             {"CODIGO_NATUREZA_OPERACAO", "5101"},
                                             {"CODIGO_TIPO_IMPOSTO", imposto},
                                             {"CODIGO_TIPO_TRIBUTACAO", tipo},
                                             {"BASE_CALCULO", base},
                                             {"ALIQUOTA", aliquota},
                                             {"IMPOSTO_DEBITADO", valor}}});
  }

  // "Modifica" on tax line `id`, with `passo` in the tax-line editor.
  void ModificaLinha(TF_NotasFiscaisDetalhe& e, int id,
                     std::function<void(TF_NotasFiscaisTributacaoDetalhe&, db::TQuery&)> passo) {
    e.PageControl1->SetActivePage(e.tbValores);
    // The button opens the line the dataset stands on, so the cursor must be on `id` first. If it
    // is not found, the helper returns before an expectation is left waiting for an editor.
    ASSERT_TRUE(e.Q_Tributacao_Saida.Locate("SEQUENCIAL_TRIBUTACAO_SAIDA", core::Variant(id)));
    host->Expect("F_NotasFiscaisTributacaoDetalhe", [&e, passo](ui::TForm& t) {
      passo(static_cast<TF_NotasFiscaisTributacaoDetalhe&>(t), e.Q_Tributacao_Saida);
      // Closing with cancel does not save anything. A step that wants its changes kept has to
      // click `B_Grava` itself, and one that leaves changes pending has to queue an answer to the
      // prompt.
      return ui::mrCancel;
    });
    EXPECT_TRUE(UiDriver::Click(*e.btnModificaTributacao));
  }
};

// The amount follows the rate on a taxed line being altered, at every
// change of the rate's text; every other kind zeroes it; exempt and other
// amounts zero rate and amount, and a taxed line chosen again keeps them.
TEST_F(TributacaoTest, AmountsFollowTheKindOfTaxation) {
  SeedNota(1);
  // Consistent to begin with: 12 % of 1000 is 120. The round base makes each later amount ten
  // times the rate.
  SeedLinha(1, 1, 1, 1000, 12, 120);
  Altera([&](TF_NotasFiscaisDetalhe& e) {
    ModificaLinha(e, 1, [&](TF_NotasFiscaisTributacaoDetalhe& t, db::TQuery& q) {
      EXPECT_EQ(t.Caption(), "Detalhe Tributação de Impostos");
      EXPECT_FALSE(t.B_Novo->Visible());
      EXPECT_EQ(t.AdrockDBRadioGroup2->ItemIndex(), 0);
      EXPECT_FALSE(t.DBEdit7->Enabled());
      for (const auto& [texto, valor] : {std::pair{"1", 10.0}, std::pair{"18", 180.0}, std::pair{"18,5", 185.0}}) {
        // Imitates typing: the amount must follow the text at once, without leaving the box.
        // "18,5" uses the decimal comma and gives 1000 × 18.5 % = 185.
        t.DBEdit5->SetText(texto);
        EXPECT_DOUBLE_EQ(q.FieldByName("IMPOSTO_DEBITADO").AsFloat(), valor) << texto;
      }
      q.FieldByName("ALIQUOTA").SetAsFloat(12);
      // `item` is the position in the radio group and `codigo` the value stored. They do not run
      // in parallel: positions 0 to 3 store 1, 2, 3 and 5, and code 4 has no position.
      struct Caso {
        int item;
        int codigo;
        const char* legenda;
        bool aliquota, valor, correspondente;
        double valorComAliquota5;  // the amount after the rate's text becomes "5"
      } casos[] = {
          {.item = 1, .codigo = 2, .legenda = "Valor Isentas", .aliquota = false, .valor = false,
           .correspondente = true, .valorComAliquota5 = 0},
          {.item = 0, .codigo = 1, .legenda = "Base Cálculo", .aliquota = true, .valor = true,
           .correspondente = false, .valorComAliquota5 = 50},
          {.item = 2, .codigo = 3, .legenda = "Valor Outras", .aliquota = false, .valor = false,
           .correspondente = true, .valorComAliquota5 = 0},
          {.item = 3, .codigo = 5, .legenda = "Base Cálculo", .aliquota = false, .valor = true,
           .correspondente = false, .valorComAliquota5 = 0},
      };
      // The order matters: exempt comes first and taxed second, so that choosing taxed again
      // starts from a line whose rate and amount were just zeroed.
      for (const Caso& c : casos) {
        SCOPED_TRACE(c.legenda);
        t.AdrockDBRadioGroup2->SetItemIndex(c.item);
        EXPECT_EQ(q.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsInteger(), c.codigo);
        EXPECT_EQ(t.Label4->Caption(), c.legenda);
        EXPECT_EQ(t.DBEdit5->Enabled(), c.aliquota);
        EXPECT_EQ(t.DBEdit6->Enabled(), c.valor);
        EXPECT_EQ(t.DBEdit7->Enabled(), c.correspondente);
        if (c.item == 1) {  // exempt: rate and amount zeroed, not restored by "Tributado"
          EXPECT_EQ(q.FieldByName("ALIQUOTA").AsFloat(), 0);
          EXPECT_EQ(q.FieldByName("IMPOSTO_DEBITADO").AsFloat(), 0);
          EXPECT_EQ(t.DBEdit5->Color, kClMenu);
        }
        // The previous case leaves "5" in the box, so it is emptied first to make the next text a
        // real change. On the base of 1000 the taxed kind then gives 50 and the others stay at 0.
        t.DBEdit5->SetText("");
        t.DBEdit5->SetText("5");
        EXPECT_DOUBLE_EQ(q.FieldByName("IMPOSTO_DEBITADO").AsFloat(), c.valorComAliquota5);
      }
      t.AdrockDBRadioGroup2->SetItemIndex(0);
      // This time the rate is set on the field, not typed in the box, and the amount still
      // follows: 7 % of 1000 is 70.
      q.FieldByName("ALIQUOTA").SetAsFloat(7);
      EXPECT_DOUBLE_EQ(q.FieldByName("IMPOSTO_DEBITADO").AsFloat(), 70);
      EXPECT_TRUE(UiDriver::Click(*t.B_Grava));
    });
    // Saving the tax line sets this flag on the header editor. It leads to the validation counted
    // below, which runs although the header itself closes with cancel.
    EXPECT_TRUE(e.alterou_tributacao);
    return ui::mrCancel;
  });
  EXPECT_EQ(fx->Scalar("SELECT CODIGO_TIPO_TRIBUTACAO || '|' || ALIQUOTA || '|' || IMPOSTO_DEBITADO "
                       "FROM KORVA_FIS.TRIBUTACAO_SAIDA").AsString(),
            "1|7|70");
  // the change marked the invoice for validation at the close
  int validacoes = 0;
  // Each comparison adds 0 or 1, so the sum is the number of validation calls. Exactly one is
  // expected, despite the many changes made in the tax-line editor.
  for (const auto& s : fx->StatementLog()) validacoes += s.sql.find("VALIDAR_NOTA") != std::string::npos;
  EXPECT_EQ(validacoes, 1);
}

// Tax substitution is only for ICMS: an IPI line stored with it opens as
// taxed and cannot choose it; a stored difference (4) selects no item and
// leaves the captions; a new line keeps the amount as typed.
TEST_F(TributacaoTest, KindsTheTaxAllowsAndNewLines) {
  SeedNota(1);
  // An IPI line stored as substitution (5), a combination the editor does not allow and has to
  // correct when it opens.
  SeedLinha(1, 2, 5, 100, 10, 10);
  // An ICMS line of kind 4 with an amount its rate does not explain, so a recalculation would be
  // noticed.
  SeedLinha(2, 1, 4, 100, 0, 3);
  Altera([&](TF_NotasFiscaisDetalhe& e) {
    ModificaLinha(e, 1, [&](TF_NotasFiscaisTributacaoDetalhe& t, db::TQuery& q) {
      EXPECT_EQ(t.AdrockDBRadioGroup2->ItemIndex(), 0);
      // The correction changes the row itself, not just the selected button. That is why closing
      // this editor asks about unsaved data and the step queues a "no".
      EXPECT_EQ(q.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsInteger(), 1);
      EXPECT_FALSE(t.SubstituicaoHabilitada);
      // The choice bounces back: the selection returns to taxed and the stored code stays at 1.
      t.AdrockDBRadioGroup2->SetItemIndex(3);
      EXPECT_EQ(t.AdrockDBRadioGroup2->ItemIndex(), 0);
      EXPECT_EQ(q.FieldByName("CODIGO_TIPO_TRIBUTACAO").AsInteger(), 1);
      dialogs->Expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    });
    ModificaLinha(e, 2, [&](TF_NotasFiscaisTributacaoDetalhe& t, db::TQuery& q) {
      EXPECT_EQ(t.AdrockDBRadioGroup2->ItemIndex(), -1);
      EXPECT_TRUE(t.SubstituicaoHabilitada);
      EXPECT_EQ(t.Label4->Caption(), "Base Cálculo");
      // 12 % of 100 would be 12, but kind 4 does not count as taxed, so the seeded amount of 3
      // goes to 0.
      t.DBEdit5->SetText("12");
      EXPECT_EQ(q.FieldByName("IMPOSTO_DEBITADO").AsFloat(), 0);  // not taxed
      dialogs->Expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    });
    e.PageControl1->SetActivePage(e.tbValores);
    // `ModificaLinha` cannot serve here, since there is no stored line to locate and a different
    // button opens the editor.
    host->Expect("F_NotasFiscaisTributacaoDetalhe", [&](ui::TForm& f) {
      auto& t = static_cast<TF_NotasFiscaisTributacaoDetalhe&>(f);
      db::TQuery& q = e.Q_Tributacao_Saida;
      EXPECT_EQ(q.State(), db::TDataSetState::dsInsert);
      EXPECT_EQ(t.AdrockDBRadioGroup2->ItemIndex(), 0);
      q.FieldByName("BASE_CALCULO").SetAsFloat(100);
      // The typed 9 differs from the calculated 100 × 12 % = 12, so its survival shows that the
      // amount follows the rate when altering a line, not when inserting one.
      q.FieldByName("IMPOSTO_DEBITADO").SetAsFloat(9);
      t.DBEdit5->SetText("12");
      EXPECT_EQ(q.FieldByName("IMPOSTO_DEBITADO").AsFloat(), 9);
      dialogs->Expect("Dados alterados. Deseja gravar o registro?", ui::mrNo);
      return ui::mrCancel;
    });
    EXPECT_TRUE(UiDriver::Click(*e.btnAdicionaTributacao));
    return ui::mrCancel;
  });
}

// --- the cattle item editor -------------------------------------------------------------------------------

class GadoTest : public ItensNotaTest {
protected:
  void SetUp() override {
    ItensNotaTest::SetUp();
    // Runs after the shared `SetUp` and makes company 1 a meat company for the cattle tests.
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET RAMO_ATIVIDADE = 'FRIG' WHERE CODIGO_EMPRESA = 1");
    SeedNota(1, {{"CODIGO_CLIENTE", core::Variant::Null()}, {"CODIGO_FORNECEDOR", 7001}, {"UF", "SP"}});
    SeedDevolucao(50, 1, 1);
    fx->Exec("UPDATE KORVA_MAT.NOTA_ENTRADA SET NUMERO_NOTA = 4321");
    // The item starts in CB and one test changes it to KG, so both need a description to be looked
    // up.
    fx->Seed("KORVA_MAT.UNIDADE_MEDIDA", {{{"CODIGO_UNIDADE_MEDIDA", "CB"}, {"DESCRICAO", "Cabeça"}},
                                          {{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"DESCRICAO", "Quilograma"}}});
    // Situation 99 is deliberately absent; a test uses it as the unknown code.
    fx->Seed("KORVA_FIS.SITUACAO_TRIBUTARIA",
             {{{"CODIGO_SITUACAO_TRIBUTARIA", "090"}, {"DESCRICAO", "Outras"}},
              {{"CODIGO_SITUACAO_TRIBUTARIA", "041"}, {"DESCRICAO", "Não tributada"}}});
    // This row and the service item below describe the same cattle but carry different CFOPs, 1202
    // here and 5101 there. The tests use the difference to tell which row the editor reads its
    // code from and writes it to.
    fx->Seed("KORVA_PEC.ITEM_NOTA_DEVOLUCAO", {{{"ID_ITEM_NOTA_DEVOLUCAO", 1},
                                                {"ID_ENTRADA_NOTA_DEVOLUCAO", 500},
                                                {"DESCRICAO", "Boi gordo"},
                                                {"CODIGO_UNIDADE_MEDIDA", "CB"},
                                                {"QUANTIDADE", 2},
                                                {"VALOR_UNITARIO", 1000},
                                                {"VALOR_TOTAL", 2000},
                                                {"SITUACAO_TRIBUTARIA_ICMS", "090"},
                                                {"CODIGO_NATUREZA_OPERACAO", "1202"}}});
    fx->Seed("KORVA_MAT.ITEM_NOTA_SERVICO", {{{"ID_ITEM_NOTA_SERVICO", 1},
                                              {"SEQUENCIAL_ITEM_NOTA_SERVICO", 77},
                                              {"SEQUENCIAL_NOTA_SAIDA", 1},
                                              {"DESCRICAO", "Boi gordo"},
                                              {"CODIGO_NATUREZA_OPERACAO", "5101"}}});
    // The shared `SetUp` cleared the log before these rows were added, so it is cleared again.
    fx->ClearLog();
  }

  // "&Modifica" of the cattle tab, with `passo` in the cattle editor.
  void ModificaGado(TF_NotasFiscaisDetalhe& e, std::function<void(TF_NotasFiscaisGadoItensDetalhe&, db::TQuery&)> passo) {
    e.PageControl1->SetActivePage(e.tbItensGado);
    host->Expect("F_NotasFiscaisGadoItensDetalhe", [&e, passo](ui::TForm& t) {
      passo(static_cast<TF_NotasFiscaisGadoItensDetalhe&>(t), e.Q_Item_Gado);
      return ui::mrCancel;
    });
    EXPECT_TRUE(UiDriver::Click(*e.b_modifica_item_gado));
  }

  // Reads the cattle item itself; `Servico` reads its mirror. Comparing the two shows what the
  // save copies and what it leaves alone.
  core::Variant Gado(const std::string& coluna) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_PEC.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = 1");
  }
  // Looks the row up by its sequence number, 77, which differs from its identifier, 1.
  core::Variant Servico(const std::string& coluna) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 77");
  }
};

// Quantity times unit value, unrounded, is the total; the unit and the
// situations get their descriptions; the save writes the cattle item and
// mirrors it, with the CFOP, into its service item, without regenerating
// the tax lines.
TEST_F(GadoTest, TotalLookupsAndTheServiceItemMirror) {
  // This right is what unlocks quantity and unit value. The next test does not seed the row and
  // finds both boxes disabled.
  fx->Seed("KORVA_RH.FUNCIONARIO", {{{"USERNAME", "KORVA"}, {"ALTERAR_VALOR_NOTA", 1}}});
  Altera([&](TF_NotasFiscaisDetalhe& e) {
    EXPECT_TRUE(e.tbItensGado->TabVisible);
    EXPECT_TRUE(e.b_modifica_item_gado->Enabled());
    testkit::GridReader g(*e.grdItensGado);
    EXPECT_EQ(g.Column("Nota Entrada"), Textos{"4321"});
    EXPECT_EQ(g.Column("Valor Total"), Textos{"2.000,00"});
    ModificaGado(e, [&](TF_NotasFiscaisGadoItensDetalhe& t, db::TQuery& q) {
      EXPECT_EQ(t.Caption(), "Detalhes Item");
      EXPECT_FALSE(t.B_Novo->Visible());
      EXPECT_EQ(t.ActiveControl(), t.DBEdit4);
      EXPECT_TRUE(t.DBEdit5->Enabled() && t.DBEdit3->Enabled());
      EXPECT_EQ(t.DBEdit5->Color, ui::clWhite);
      EXPECT_EQ(q.FieldByName("UNIDADE_MEDIDA").AsString(), "Cabeça");
      // The description is that of 5101, so the CFOP shown comes from the service item; the cattle
      // item's own 1202 would give "Devolução de venda".
      EXPECT_EQ(q.FieldByName("DESCRICAO_NATUREZA_OPERACAO").AsString(), "Venda");
      // The box gets the focus before its field is changed, because the calculations and lookups
      // run when the box is left. Each later `Focus` therefore does two jobs: it leaves one box
      // and enters the next.
      UiDriver::Focus(*t.DBEdit5);
      q.FieldByName("QUANTIDADE").SetAsFloat(3);
      UiDriver::Focus(*t.DBEdit3);
      // Chosen to give three decimals: 3 × 1000.125 = 3000.375. Rounding to cents at any point
      // would change the total.
      q.FieldByName("VALOR_UNITARIO").SetAsFloat(1000.125);
      UiDriver::Focus(*t.DBEdit11);
      EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL").AsFloat(), 3000.375);
      q.FieldByName("CODIGO_UNIDADE_MEDIDA").SetAsString("KG");
      UiDriver::Focus(*t.DBEdit25);
      EXPECT_EQ(q.FieldByName("UNIDADE_MEDIDA").AsString(), "Quilograma");
      q.FieldByName("SITUACAO_TRIBUTARIA_ICMS").SetAsString("041");
      UiDriver::Focus(*t.DBEdit1);
      EXPECT_EQ(q.FieldByName("DESCRICAO_SITUACAO_ICMS").AsString(), "Não tributada");
      q.FieldByName("SITUACAO_TRIBUTARIA_IPI").SetAsString("99");  // unknown: empty description
      UiDriver::Focus(*t.DBEdit2);
      EXPECT_TRUE(q.FieldByName("DESCRICAO_SITUACAO_IPI").IsNull());
      q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsString("6101");
      UiDriver::Focus(*t.DBEdit4);  // any outgoing CFOP while the invoice does not check them
      EXPECT_EQ(q.FieldByName("DESCRICAO_NATUREZA_OPERACAO").AsString(), "Venda fora do estado");
      EXPECT_TRUE(UiDriver::Click(*t.B_Grava));
    });
    EXPECT_FALSE(EmTransacao());
    return ui::mrCancel;
  });
  // The cattle item takes the new figures and situations but keeps its CFOP, 1202, although 6101
  // was typed.
  EXPECT_EQ(Gado("QUANTIDADE || '|' || VALOR_UNITARIO || '|' || VALOR_TOTAL || '|' || CODIGO_UNIDADE_MEDIDA || '|' "
                 "|| SITUACAO_TRIBUTARIA_ICMS || '|' || SITUACAO_TRIBUTARIA_IPI || '|' || CODIGO_NATUREZA_OPERACAO")
                .AsString(),
            "3|1000,125|3000,375|KG|041|99|1202");
  // The service item started with little more than a description and a CFOP. The save filled in
  // the rest, and the typed 6101 went here.
  EXPECT_EQ(Servico("DESCRICAO || '|' || QUANTIDADE || '|' || VALOR_UNITARIO || '|' || VALOR_TOTAL || '|' || "
                    "CODIGO_UNIDADE_MEDIDA || '|' || CODIGO_SITUACAO_TRIBUTARIA || '|' || SITUACAO_TRIBUTARIA_IPI "
                    "|| '|' || CODIGO_NATUREZA_OPERACAO")
                .AsString(),
            "Boi gordo|3|1000,125|3000,375|KG|041|99|6101");
  // The log reaches back to the end of `SetUp`, so this covers opening, editing, saving and
  // closing.
  for (const auto& s : fx->StatementLog())
    EXPECT_EQ(s.sql.find("gera_tributacao_resumida"), std::string::npos) << s.sql;
}

// The CFOP must be an outgoing one and, where the invoice checks CFOPs, of
// the kind its states call for; a refusal keeps the typed code. A user
// without the right to change values cannot touch quantity or unit value.
TEST_F(GadoTest, CfopChecksAndTheRightToChangeValues) {
  Altera([&](TF_NotasFiscaisDetalhe& e) {
    // Set before the cattle editor opens, so that its exit check also compares the kind of the
    // code with the states.
    e.valida_cfop = 1;
    ModificaGado(e, [&](TF_NotasFiscaisGadoItensDetalhe& t, db::TQuery& q) {
      // Quantity and unit value. With no right recorded for the user, they are disabled, read-only
      // and greyed together.
      for (ui::TDBEdit* c : {t.DBEdit5, t.DBEdit3}) {
        EXPECT_FALSE(c->Enabled()) << c->Name;
        EXPECT_TRUE(c->ReadOnly);
        EXPECT_EQ(c->Color, kClMenu);
      }
      // The accepted code comes last, so 5101 is still in the field for the checks against other
      // states after the loop.
      struct Caso {
        const char* cfop;
        const char* recusa;  // "" accepted
      } casos[] = {
          {"9999", "Natureza de Operação inexistente !"},
          {"1202", "Natureza de Operação inexistente !"},  // an incoming one
          {"6101", "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!"},
          {"5101", ""},
      };
      for (const Caso& c : casos) {
        SCOPED_TRACE(c.cfop);
        q.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsString(c.cfop);
        if (*c.recusa) {
          dialogs->Expect(c.recusa, ui::TMsgDlgType::mtError);
          // The exit handler is called directly instead of moving the focus, so that its abort is
          // raised inside `Raised` and can be compared.
          EXPECT_EQ(testkit::Raised([&] { t.DBEdit2Exit(t.DBEdit2); }), "Operation aborted");
          EXPECT_EQ(q.FieldByName("CODIGO_NATUREZA_OPERACAO").AsString(), c.cfop);
        } else {
          t.DBEdit2Exit(t.DBEdit2);
          EXPECT_EQ(q.FieldByName("DESCRICAO_NATUREZA_OPERACAO").AsString(), "Venda");
        }
      }
      // an invoice to another state wants the outside kind
      fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET UF = 'MT'");
      dialogs->Expect("Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!",
                      ui::TMsgDlgType::mtError);
      EXPECT_EQ(testkit::Raised([&] { t.DBEdit2Exit(t.DBEdit2); }), "Operation aborted");
      // With the state "EX" the same code fails for a third reason: the check now asks for the
      // export or import kind.
      fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET UF = 'EX'");
      dialogs->Expect("Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !",
                      ui::TMsgDlgType::mtError);
      EXPECT_EQ(testkit::Raised([&] { t.DBEdit2Exit(t.DBEdit2); }), "Operation aborted");
    });
    return ui::mrCancel;
  });
}

}  // namespace
}  // namespace notastest
