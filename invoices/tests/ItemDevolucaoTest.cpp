// The return item editor driven from the browser and the header editor's
// return tab: its show, the situation exits, the ICMS, ST and highlighted
// ICMS, the PIS/COFINS bases of a supplier with an injunction, the CFOP
// check, "Calcular" and the save; and the calculation form the entry-tax
// parameters give, read from the database.
#include <gtest/gtest.h>

#include "forms/PesquisaGlobal.h"
#include "forms/PesquisaGlobal5.h"
#include "invoices/NotaEntradaUnificada.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisDevolucaoItensDetalhe.h"
#include "invoices/Registro.h"
#include "invoices/Vizinhos.h"
#include "invoices/tests/NotasFiscaisFixture.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "runtime/Library.h"
#include "runtime/Lifecycle.h"
#include "testkit/Raised.h"

namespace notastest {
namespace {

using nf::notas::TF_NotasFiscaisDetalhe;
using nf::notas::TF_NotasFiscaisDevolucaoItensDetalhe;
using testkit::UiDriver;
using Textos = std::vector<std::string>;
using Editor = TF_NotasFiscaisDevolucaoItensDetalhe;

constexpr ui::TColor kClMenu = static_cast<ui::TColor>(0x80000004);
constexpr ui::TColor kClInactiveBorder = static_cast<ui::TColor>(0x8000000B);

class ItemDevolucaoTest : public NotasTest {
protected:
  std::vector<std::string> Schemas() const override {
    auto s = SchemasNotas();
    s.insert(s.end() - 1, {"KORVA_PEC", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO", "KORVA_VEN_VALORES_NOTA",
                           "KORVA_VEN_VALORES_NOTA_ITENS", "KORVA_VEN_VALORES_NOTA_ITENS_DEVOLUCAO",
                           "KORVA_VEN_VALORES_NOTA_ITENS_FATURAMENTO"});
    s.push_back("KORVA_VEN_VALORES_NOTA_ITENS_VISOES");
    return s;
  }

  void SetUp() override {
    NotasTest::SetUp();
    nf::InstalaPesquisas();
    nf::notas::SetCriadorEditorNota(nf::notas::CriaNotasFiscaisDetalhe);
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::devolucao, nf::notas::CriaNotasFiscaisDevolucaoItensDetalhe);
    fx->Seed("KORVA.CONFIG_KORVA", {{{"ATIVA_LOG_AUDITORIA", 1}, {"TABELA_PAUTA", 7}, {"MOEDA_NACIONAL", 1}}});
    fx->Seed("KORVA_FIS.PAIS", {{{"ID_PAIS", 1058}, {"NOME", "Brasil"}}});
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET ID_PAIS = 1058");
    fx->Seed("KORVA_FIS.TIPO_IMPOSTO", {{{"CODIGO_TIPO_IMPOSTO", 1}, {"DESCRICAO", "ICMS"}, {"SAIDA", 1}}});
    fx->Seed("KORVA_FIS.PAIS_TIPO_IMPOSTO", {{{"ID_PAIS", 1058}, {"CODIGO_TIPO_IMPOSTO", 1}}});
    fx->Seed("KORVA_MAT.NATUREZA_OPERACAO",
             {{{"CODIGO_NATUREZA_OPERACAO", "5202"}, {"NOME", "Devolução de compra"}, {"OPERACAO", "S"},
               {"TIPO_NATUREZA", "DE"}},
              {{"CODIGO_NATUREZA_OPERACAO", "6202"}, {"NOME", "Devolução de compra fora do estado"},
               {"OPERACAO", "S"}, {"TIPO_NATUREZA", "FE"}},
              {{"CODIGO_NATUREZA_OPERACAO", "7202"}, {"NOME", "Devolução de importação"}, {"OPERACAO", "S"},
               {"TIPO_NATUREZA", "EI"}},
              {{"CODIGO_NATUREZA_OPERACAO", "1202"}, {"NOME", "Devolução de venda"}, {"OPERACAO", "E"},
               {"TIPO_NATUREZA", "DE"}}});
    struct Situacao {
      const char* codigo;
      int tipo, diferimento, reducao, st;
    };
    for (const Situacao& s : {Situacao{"000", 1, 0, 0, 0}, Situacao{"020", 1, 0, 1, 0}, Situacao{"051", 1, 1, 0, 0},
                              Situacao{"010", 1, 0, 0, 1}, Situacao{"040", 2, 0, 0, 0}})
      fx->Seed("KORVA_FIS.SITUACAO_TRIBUTARIA",
               {{{"CODIGO_SITUACAO_TRIBUTARIA", s.codigo}, {"DESCRICAO", std::string("Situação ") + s.codigo},
                 {"CODIGO_TIPO_TRIBUTACAO", s.tipo}, {"CODIGO_TIPO_TRIBUTACAO_ICMS", s.tipo},
                 {"DIFERIMENTO", s.diferimento}, {"CODIGO_TIPO_REDUCAO", s.reducao},
                 {"SUBSTITUICAO_TRIBUTARIA", s.st}}});
    fx->Seed("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
             {{{"CODIGO_SITUACAO_PIS_COFINS", "01"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
               {"DESCRICAO", "Tributável"}},
              {{"CODIGO_SITUACAO_PIS_COFINS", "06"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 2},
               {"DESCRICAO", "Alíquota zero"}}});
    fx->Seed("KORVA_FIS.OPERACAO_ST_DIEF", {{{"CODIGO", "1"}, {"OPERACAO", "S"}, {"DESCRICAO", "Retenção"}},
                                            {{"CODIGO", "2"}, {"OPERACAO", "S"}, {"DESCRICAO", "Isenta"}},
                                            {{"CODIGO", "3"}, {"OPERACAO", "S"}, {"DESCRICAO", "Diferida"}},
                                            {{"CODIGO", "4"}, {"OPERACAO", "S"}, {"DESCRICAO", "Outras"}}});
    fx->Seed("KORVA_MAT.UNIDADE_MEDIDA", {{{"CODIGO_UNIDADE_MEDIDA", "KG"}, {"DESCRICAO", "Quilograma"}}});
    fx->Seed("KORVA_FIS.CLASSIFICACAO_FISCAL", {{{"ID_CLASSIFICACAO_FISCAL", 1}, {"CODIGO_NCM", "0201.30.00"}}});
    fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 11}, {"DESCRICAO", "Sebo bovino"}, {"UNIDADE", "KG"},
                                     {"ID_CLASSIFICACAO_FISCAL", 1}}});
    fx->Seed("KORVA_MAT.ALMOXARIFADO", {{{"CODIGO_ALMOXARIFADO", 3}, {"DESCRICAO", "Almoxarifado central"}}});
    fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO", {{{"ID_CATEGORIA_PEDIDO", 8}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 8},
                                             {"DESCRICAO", "Devolução"},
                                             {"GERA_ESTORNO_DEB_IND_DEVOLUCAO", 0}}});
    // The return invoice 1 of supplier 7001 (MT) by company 1 (SP), its entry
    // invoice of 2026-03-01 in entry category 4.
    SeedNota(1, {{"CODIGO_CLIENTE", core::Variant::Null()}, {"CODIGO_FORNECEDOR", 7001}, {"TOTAL_PRODUTOS", 1000},
                 {"SEQUENCIAL_CATEGORIA_PEDIDO", 8}});
    SeedDevolucao(50, 1, 1);
    fx->Exec("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    fx->ClearLog();
  }

  void TearDown() override {
    nf::notas::SetCriadorEditorNota(nullptr);
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::devolucao, nullptr);
    NotasTest::TearDown();
  }

  // The returned item: 10 kg of material 11 at 100, CFOP 6202, ICMS 000 at
  // 12 % over 1000, PIS/COFINS 01 at 1.65 and 7.6 %, DIFAL rates 18 and 12
  // with a 2 % fund.
  void SeedItem(const testkit::Row& extra = {}) {
    fx->Seed("KORVA_MAT.ITEM_NOTA_DEVOLUCAO", {Com({{"ID_ITEM_NOTA_DEVOLUCAO", 1},
                                                    {"ID_ENTRADA_NOTA_DEVOLUCAO", 500},
                                                    {"CODIGO_MATERIAL", 11},
                                                    {"CODIGO_ALMOXARIFADO", 3},
                                                    {"CODIGO_UNIDADE_DIGITADA", "KG"},
                                                    {"QUANTIDADE_DIGITADA", 10},
                                                    {"QUANTIDADE", 10},
                                                    {"VALOR_UNITARIO", 100},
                                                    {"VALOR_TOTAL", 1000},
                                                    {"CODIGO_NATUREZA_OPERACAO", "6202"},
                                                    {"CODIGO_NCM", "02013000"},
                                                    {"SITUACAO_TRIBUTARIA_ICMS", "000"},
                                                    {"MODALIDADE_ICMS", 3},
                                                    {"BASE_CALCULO_ICMS", 1000},
                                                    {"ALIQUOTA_ICMS_NFE", 12},
                                                    {"VALOR_ICMS_NFE", 120},
                                                    {"REDUCAO_BASE_ICMS", 0},
                                                    {"ICMS_DIFERIDO", 0},
                                                    {"BASE_CALCULO_ICMS_ST", 0},
                                                    {"ALIQUOTA_ICMS_ST", 0},
                                                    {"VALOR_ICMS_ST", 0},
                                                    {"SITUACAO_TRIBUTARIA_PIS", "01"},
                                                    {"SITUACAO_TRIBUTARIA_COFINS", "01"},
                                                    {"BASE_CALCULO_PIS", 1000},
                                                    {"ALIQUOTA_PERCENTUAL_PIS", 1.65},
                                                    {"VALOR_PIS_NFE", 16.5},
                                                    {"BASE_CALCULO_COFINS", 1000},
                                                    {"ALIQUOTA_PERCENTUAL_COFINS", 7.6},
                                                    {"VALOR_COFINS_NFE", 76},
                                                    {"DIFAL_ALIQUOTA_ICMS_DESTINO", 18},
                                                    {"DIFAL_ALIQUOTA_INTERESTADUAL", 12},
                                                    {"DIFAL_PERCENTUAL_POBREZA", 2}},
                                                   extra)});
  }

  // The browser on invoice 1, "&Altera", the return tab's "&Modifica" and
  // `passo` in the item editor; the item's pending changes are dropped
  // before the editor closes unless `passo` saved them.
  void Edita(std::function<void(Editor&, db::TQuery&, TF_NotasFiscaisDetalhe&)> passo) {
    auto& f = Abre();
    Lista(f, "G");
    f.MainTable.First();
    host->Expect("F_NotasFiscaisDetalhe", [this, passo](ui::TForm& e) {
      auto& cabecalho = static_cast<TF_NotasFiscaisDetalhe&>(e);
      cabecalho.PageControl1->SetActivePage(cabecalho.tbItensDevolucao);
      host->Expect("F_NotasFiscaisDevolucaoItensDetalhe", [&cabecalho, passo](ui::TForm& t) {
        db::TQuery& item = cabecalho.Q_Item_Devolucao;
        passo(dynamic_cast<Editor&>(t), item, cabecalho);
        if (nf::notas::Editando(item)) item.Cancel();
        return ui::mrCancel;
      });
      EXPECT_TRUE(UiDriver::Click(*cabecalho.b_modifica_item_devolucao));
      return ui::mrCancel;
    });
    ASSERT_TRUE(UiDriver::Click(*f.B_Altera));
    browser->Free();
  }

  // Enters `edit`, lets the user's value reach its field and leaves it for
  // `proximo`.
  static void Muda(ui::TDBEdit& edit, db::TQuery& item, const core::Variant& valor, ui::TWinControl& proximo) {
    UiDriver::Focus(edit);
    item.FieldByName(edit.DataField()).SetValue(valor);
    UiDriver::Focus(proximo);
  }

  static Textos ListaDief(Editor& ed) {
    Textos t;
    for (ed.qryDief.First(); !ed.qryDief.Eof(); ed.qryDief.Next())
      t.push_back(ed.qryDief.FieldByName("DESCRITIVO").AsString());
    return t;
  }

  static std::string Valores(db::TQuery& i, std::initializer_list<const char*> colunas) {
    std::string s;
    for (const char* c : colunas)
      s += (s.empty() ? "" : "|") + (i.FieldByName(c).IsNull() ? std::string("null")
                                                                : core::FloatToStr(i.FieldByName(c).AsFloat()));
    return s;
  }
};

// --- show ---------------------------------------------------------------------------------------------

// The module's registration installs the editor on the return tab; its show
// binds the item, keeps the shown-only controls locked, sets the edits from
// the situations, lists the DIEF operations of the item's interstate CFOP,
// shows the DIFAL page and shows the debit reversal box by the invoice's
// flag or the item's.
TEST_F(ItemDevolucaoTest, ShowBindsTheItemAndFollowsItsSituationsNatureAndFlags) {
  SeedItem();
  nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::devolucao, nullptr);
  nf::notas::RegistraNotasFiscais();
  core::ScopeGuard desinstala([] {
    nf::SetCriadorNotasFiscais(nullptr);
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::faturamento, nullptr);
  });
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    EXPECT_EQ(ed.Caption(), "Detalhes Itens Devolução - Faturamento");
    EXPECT_FALSE(ed.B_Novo->Visible());
    EXPECT_FALSE(ed.Novo1->Visible);
    Textos paginas;
    for (int i = 0; i < ed.PageControl3->PageCount(); ++i) paginas.push_back(ed.PageControl3->Pages(i)->Caption());
    EXPECT_EQ(paginas, (Textos{"ICMS", "ICMS ST", "IPI", "PIS/COFINS", "DIFAL"}));
    EXPECT_EQ(ed.PageControl3->ActivePage(), ed.TabICMS);
    EXPECT_TRUE(ed.TabDIFAL->TabVisible);
    EXPECT_EQ(ed.DBText2->Caption(), "Sebo bovino");
    EXPECT_EQ(ed.DBText5->Caption(), "Almoxarifado central");
    EXPECT_EQ(ed.DBText15->Caption(), "Situação 000");
    for (ui::TDBEdit* e : {ed.DBEdit2, ed.DBEdit3, ed.DBEdit4, ed.DBEdit5, ed.DBEdit7, ed.DBEdit8, ed.DBEdit19,
                           ed.DBEdit20, ed.DBEdit48, ed.DBEdit39, ed.DBEdit33, ed.DBEdit36})
      EXPECT_FALSE(e->Enabled()) << e->Name;
    EXPECT_EQ(ed.DBEdit1->MaxLength, 8);
    // 000: taxed without reduction, deferral or ST
    EXPECT_TRUE(ed.DBEdit21->Enabled());
    EXPECT_FALSE(ed.DBEdit30->Enabled());
    EXPECT_EQ(ed.DBEdit30->Color, kClInactiveBorder);
    EXPECT_FALSE(ed.DBEditdiferido->Enabled());
    EXPECT_EQ(ed.DBEditdiferido->Color, kClMenu);
    EXPECT_FALSE(ed.DBEdit22->Enabled());
    EXPECT_TRUE(ed.DBEdit32->Enabled());
    // a taxed situation: the highlighted ICMS follows the ICMS
    EXPECT_FALSE(ed.Edt_ValorIcmsDestacadoNfe->Enabled());
    EXPECT_TRUE(ed.Edt_ValorIcmsDestacadoNfe->ReadOnly);
    EXPECT_EQ(ed.Edt_ValorIcmsDestacadoNfe->Color, kClMenu);
    EXPECT_EQ(ListaDief(ed), Textos{"NULL"});
    EXPECT_FALSE(ed.lkpcb_Dief->Enabled());
    EXPECT_FALSE(ed.chkGeraEstornoDebitoIndevido->Visible());
    EXPECT_FALSE(item.FieldByName("OPERACAO_ST_DIEF").AsString().size());
  });

  fx->Exec("UPDATE KORVA_VEN.CATEGORIA_PEDIDO SET GERA_ESTORNO_DEB_IND_DEVOLUCAO = 1");
  Edita([&](Editor& ed, db::TQuery&, TF_NotasFiscaisDetalhe&) {
    EXPECT_DOUBLE_EQ(ed.Gera_Estorno_Debito_Indevido_Devolucao, 1);
    EXPECT_TRUE(ed.chkGeraEstornoDebitoIndevido->Visible());
  });
  fx->Exec("UPDATE KORVA_VEN.CATEGORIA_PEDIDO SET GERA_ESTORNO_DEB_IND_DEVOLUCAO = 0");
  fx->Exec("UPDATE KORVA_MAT.ITEM_NOTA_DEVOLUCAO SET GERA_ESTORNO_DEBITO_INDEVIDO = 1");
  Edita([&](Editor& ed, db::TQuery&, TF_NotasFiscaisDetalhe&) {
    EXPECT_TRUE(ed.chkGeraEstornoDebitoIndevido->Visible());
    EXPECT_TRUE(ed.chkGeraEstornoDebitoIndevido->Checked());
  });
}

// --- situations ---------------------------------------------------------------------------------------

// An unchanged code triggers nothing, even without a description; an
// unknown ICMS code is refused; type 2 zeroes rate, reduction and value and
// opens the highlighted ICMS; a situation change copies the recalculated
// ICMS into the highlighted one; a PIS/COFINS code without a row clears
// both codes, a type 2 one zeroes rates and values and becomes the entry
// situation.
TEST_F(ItemDevolucaoTest, SituationExitsApplyTheRulesOfAChangedCode) {
  SeedItem();
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    item.FieldByName("VALOR_ICMS_DESTACADO_NFE").SetAsFloat(7);
    item.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").Clear();
    item.FieldByName("ALIQUOTA_ICMS_NFE").SetAsFloat(15);
    Muda(*ed.DBEdit25, item, core::Variant("000"), *ed.DBEdit1);
    EXPECT_TRUE(item.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").IsNull());
    EXPECT_DOUBLE_EQ(item.FieldByName("ALIQUOTA_ICMS_NFE").AsFloat(), 15);

    dialogs->Expect("É necessário informar a situação tributária do ICMS!", ui::TMsgDlgType::mtError);
    Muda(*ed.DBEdit25, item, core::Variant("999"), *ed.DBEdit1);
    EXPECT_EQ(ed.ActiveControl(), ed.DBEdit25);
    EXPECT_DOUBLE_EQ(item.FieldByName("ALIQUOTA_ICMS_NFE").AsFloat(), 15);

    item.FieldByName("ALIQUOTA_ICMS_NFE").SetAsFloat(12);
    Muda(*ed.DBEdit25, item, core::Variant("020"), *ed.DBEdit1);
    EXPECT_EQ(item.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "Situação 020");
    EXPECT_TRUE(ed.DBEdit30->Enabled());
    // the base recalculation: goods 1000, no reduction, 12 %
    EXPECT_EQ(Valores(item, {"BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "VALOR_ICMS_DESTACADO_NFE"}), "1000|120|120");

    Muda(*ed.DBEdit25, item, core::Variant("040"), *ed.DBEdit1);
    EXPECT_EQ(Valores(item, {"ALIQUOTA_ICMS_NFE", "REDUCAO_BASE_ICMS", "VALOR_ICMS_NFE", "VALOR_ICMS_DESTACADO_NFE"}),
              "0|0|0|0");
    EXPECT_FALSE(ed.DBEdit21->Enabled());
    EXPECT_FALSE(ed.DBEdit30->Enabled());
    EXPECT_EQ(ed.DBEdit21->Color, kClInactiveBorder);
    EXPECT_TRUE(ed.Edt_ValorIcmsDestacadoNfe->Enabled());
    EXPECT_FALSE(ed.Edt_ValorIcmsDestacadoNfe->ReadOnly);
    EXPECT_EQ(ed.Edt_ValorIcmsDestacadoNfe->Color, ui::clWindow);

    // PIS/COFINS
    ed.PageControl3->SetActivePage(ed.TabPISCOFINS);
    item.FieldByName("DESCRICAO_SITUACAO_PIS").Clear();
    Muda(*ed.DBEdit29, item, core::Variant("01"), *ed.DBEdit1);
    EXPECT_TRUE(item.FieldByName("DESCRICAO_SITUACAO_PIS").IsNull());
    dialogs->Expect("Situação Tributária Inválida.", ui::TMsgDlgType::mtError);
    Muda(*ed.DBEdit29, item, core::Variant("77"), *ed.DBEdit1);
    EXPECT_TRUE(item.FieldByName("SITUACAO_TRIBUTARIA_PIS").IsNull());
    EXPECT_TRUE(item.FieldByName("SITUACAO_TRIBUTARIA_COFINS").IsNull());
    EXPECT_EQ(ed.ActiveControl(), ed.DBEdit29);
    Muda(*ed.DBEdit29, item, core::Variant("06"), *ed.DBEdit1);
    EXPECT_EQ(item.FieldByName("DESCRICAO_SITUACAO_PIS").AsString(), "Alíquota zero");
    EXPECT_EQ(item.FieldByName("ST_NOTA_ENTRADA_PIS_COFINS").AsString(), "06");
    EXPECT_EQ(Valores(item, {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_PIS_NFE",
                             "VALOR_COFINS_NFE"}),
              "0|0|0|0");
    EXPECT_FALSE(ed.DBEdit32->Enabled());
    EXPECT_EQ(ed.DBEdit35->Color, ui::clBtnFace);
  });
}

// --- ICMS, ST and the highlighted ICMS ----------------------------------------------------------------

// The rate exit computes the deferred ICMS; the reduction exit recomputes
// the base from the item's total; the ST value is the ST base at its rate
// less the ICMS, and a rate of 0 leaves it; a situation without ST keeps the
// ST values and only locks their controls.
TEST_F(ItemDevolucaoTest, IcmsAndStExitsAndASituationWithoutSt) {
  SeedItem({{"SITUACAO_TRIBUTARIA_ICMS", "010"}, {"BASE_CALCULO_ICMS_ST", 1500}, {"ALIQUOTA_ICMS_ST", 18},
            {"VALOR_ICMS_ST", 150}});
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ed.PageControl3->SetActivePage(ed.TabICMSST);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{ed.DBEdit22, ed.DBEdit41, ed.DBEdit23,
                                                                 ed.cxDBRadioGroup1})
      EXPECT_TRUE(c->Enabled()) << c->Name;
    EXPECT_EQ(item.FieldByName("MODALIDADE_ICMS_ST").AsInteger(), 3);  // from the ICMS's

    Muda(*ed.DBEdit41, item, core::Variant(20.0), *ed.DBEdit22);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_ST").AsFloat(), 1500 * 20 / 100.0 - 120);
    UiDriver::Focus(*ed.DBEdit41);
    item.FieldByName("VALOR_ICMS_ST").SetAsFloat(5);
    item.FieldByName("ALIQUOTA_ICMS_ST").SetAsFloat(0);
    UiDriver::Focus(*ed.DBEdit22);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_ST").AsFloat(), 5);

    ed.PageControl3->SetActivePage(ed.TabICMS);
    Muda(*ed.DBEdit21, item, core::Variant(10.0), *ed.DBEdit25);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_NFE").AsFloat(), 100);

    // without ST the values stay
    item.FieldByName("ALIQUOTA_ICMS_ST").SetAsFloat(18);
    Muda(*ed.DBEdit25, item, core::Variant("020"), *ed.DBEdit21);
    EXPECT_EQ(Valores(item, {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "VALOR_ICMS_ST"}), "1500|18|5");
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{ed.DBEdit22, ed.DBEdit41, ed.DBEdit23,
                                                                 ed.cxDBRadioGroup1}) {
      EXPECT_FALSE(c->Enabled()) << c->Name;
      EXPECT_EQ(c->Color, kClInactiveBorder) << c->Name;
    }
    // the reduction: the item's total reduced by 10 %, at the rate of 10 %
    Muda(*ed.DBEdit30, item, core::Variant(10.0), *ed.DBEdit21);
    EXPECT_EQ(Valores(item, {"BASE_CALCULO_ICMS", "VALOR_ICMS_NFE"}), "900|90");
  });
}

// --- the injunction -----------------------------------------------------------------------------------

// A supplier with the injunction takes the highlighted ICMS out of the PIS
// base by the company's flags (100 less 10 is 90), or by the entry
// situation's own flags when it has the exception; a highlighted ICMS larger
// than the base leaves bases and values of 0. Without the injunction the
// bases stay.
TEST_F(ItemDevolucaoTest, InjunctionTakesTheHighlightedIcmsOutOfThePisCofinsBases) {
  SeedItem({{"SITUACAO_TRIBUTARIA_ICMS", "040"}, {"BASE_CALCULO_ICMS", 100}, {"ALIQUOTA_ICMS_NFE", 0},
            {"VALOR_ICMS_NFE", 0}, {"BASE_CALCULO_PIS", 100}, {"BASE_CALCULO_COFINS", 100}});
  auto destaca = [&](Editor& ed, db::TQuery& item, double valor) {
    ed.PageControl3->SetActivePage(ed.TabICMS);
    Muda(*ed.Edt_ValorIcmsDestacadoNfe, item, core::Variant(valor), *ed.DBEdit25);
  };
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    destaca(ed, item, 10);
    EXPECT_EQ(Valores(item, {"BASE_CALCULO_PIS", "BASE_CALCULO_COFINS"}), "100|100");
  });

  fx->Exec("UPDATE KORVA_MAT.FORNECEDOR SET LIMINAR_EXCLUIR_ICMS_BASE_PIS = 1");
  fx->Exec("UPDATE KORVA_FIS.EMPRESA SET DEDUZ_ICMS_PIS = 1, DEDUZ_FECP_BASE_PIS = 0, DEDUZ_ICMS_COFINS = 0");
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    destaca(ed, item, 10);
    EXPECT_EQ(Valores(item, {"BASE_CALCULO_PIS", "VALOR_PIS_NFE", "BASE_CALCULO_COFINS", "VALOR_COFINS_NFE"}),
              "90|1,485|100|7,6");
    destaca(ed, item, 150);
    EXPECT_EQ(Valores(item, {"BASE_CALCULO_PIS", "VALOR_PIS_NFE", "BASE_CALCULO_COFINS"}), "0|0|100");
  });

  // the entry situation's exception: its own flags, COFINS only
  fx->Exec("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET POSSUI_EXCECAO_BASE_PIS_COFINS = 1, "
           "DEDUZ_ICMS_BASE_COFINS = 1 WHERE CODIGO_SITUACAO_PIS_COFINS = '01'");
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    destaca(ed, item, 10);
    EXPECT_EQ(Valores(item, {"BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "VALOR_COFINS_NFE"}), "100|90|6,84");
  });
}

// --- operation nature ---------------------------------------------------------------------------------

// A nature that exists only as an entry one is refused, with the focus back
// on the code; an in-state nature is named, hides the DIFAL page and offers
// the in-state DIEF operations; an export nature shows the page again.
TEST_F(ItemDevolucaoTest, NatureExitChecksTheOutgoingNatureAndFollowsTheDifalPage) {
  SeedItem();
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    dialogs->Expect("Natureza de Operação inexistente !", ui::TMsgDlgType::mtError);
    Muda(*ed.DBEdit15, item, core::Variant("1202"), *ed.DBEdit1);
    EXPECT_EQ(ed.ActiveControl(), ed.DBEdit15);
    EXPECT_FALSE(ed.TabDIFAL->TabVisible);  // the page follows the code whatever the check says

    Muda(*ed.DBEdit15, item, core::Variant("5202"), *ed.DBEdit1);
    EXPECT_EQ(item.FieldByName("DESCRICAO_NATUREZA_OPERACAO").AsString(), "Devolução de compra");
    EXPECT_FALSE(ed.TabDIFAL->TabVisible);
    EXPECT_FALSE(ed.TabDIFAL->Enabled());
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "2 - Isenta", "3 - Diferida", "4 - Outras"}));
    EXPECT_TRUE(ed.lkpcb_Dief->Enabled());

    Muda(*ed.DBEdit15, item, core::Variant("7202"), *ed.DBEdit1);
    EXPECT_TRUE(ed.TabDIFAL->TabVisible);
    EXPECT_TRUE(ed.TabDIFAL->Enabled());
  });

  // an item stored with an in-state nature: the header's notice on a changed
  // ST value offers the retention
  fx->Exec("UPDATE KORVA_MAT.ITEM_NOTA_DEVOLUCAO SET CODIGO_NATUREZA_OPERACAO = '5202'");
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    EXPECT_FALSE(ed.TabDIFAL->TabVisible);
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "2 - Isenta", "3 - Diferida", "4 - Outras"}));
    item.FieldByName("VALOR_ICMS_ST").SetAsFloat(10);
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "1 - Retenção"}));
  });
}

// --- "Calcular" -----------------------------------------------------------------------------------------

// Without a form of its own the item takes the supplier's; the worked values
// give base 1100, destination 80, start 0 and fund 20 with the share
// defaulted to 100. Values above 0 bring the question first (No keeps them).
// A destination rate of 100 with a fund is refused: only the form and the
// defaults are written.
TEST_F(ItemDevolucaoTest, CalcularComputesTheEntryDifalAndRefusesARateOfAHundred) {
  SeedItem();
  fx->Exec("UPDATE KORVA_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'D'");
  const std::string pergunta = "Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados.";
  const std::initializer_list<const char*> colunas = {"DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_DESTINO",
                                                      "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_COMBATE_POBREZA",
                                                      "DIFAL_PERCENTUAL_PARTILHA"};
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ed.PageControl3->SetActivePage(ed.TabDIFAL);
    EXPECT_EQ(ed.ActiveControl(), ed.edtDifaBaseCalcUFTermino);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal));  // nothing computed yet: no question
    EXPECT_EQ(Valores(item, colunas), "1100|80|0|20|100");
    EXPECT_EQ(item.FieldByName("FORMA_CALCULO_DIFAL").AsString(), "D");

    item.FieldByName("DIFAL_ALIQUOTA_ICMS_DESTINO").SetAsFloat(99);
    dialogs->Expect(pergunta, ui::mrNo);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal));
    EXPECT_EQ(Valores(item, colunas), "1100|80|0|20|100");
    dialogs->Expect(pergunta, ui::mrYes);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal));  // k 1.01 becomes 0.99
    EXPECT_EQ(Valores(item, colunas), "88000|86980|0|20|100");
  });

  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    item.FieldByName("DIFAL_ALIQUOTA_ICMS_DESTINO").SetAsFloat(100);
    ed.PageControl3->SetActivePage(ed.TabDIFAL);
    dialogs->Expect("A alíquota interna da UF de destino deve ser menor que 100%!", ui::TMsgDlgType::mtError);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal));
    EXPECT_EQ(Valores(item, colunas), "null|null|null|null|100");
    EXPECT_EQ(item.FieldByName("FORMA_CALCULO_DIFAL").AsString(), "D");
  });

  // form U from the row: the package's single base at the differential
  fx->Exec("UPDATE KORVA_MAT.ITEM_NOTA_DEVOLUCAO SET FORMA_CALCULO_DIFAL = 'U', DIFAL_PERCENTUAL_POBREZA = 0");
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ed.PageControl3->SetActivePage(ed.TabDIFAL);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal));
    EXPECT_EQ(Valores(item, colunas), "1000|60|0|0|100");
    EXPECT_EQ(item.FieldByName("FORMA_CALCULO_DIFAL").AsString(), "U");
  });
}

// --- save ---------------------------------------------------------------------------------------------

// "&Grava" runs the header's checks (a deferral over 100 % is refused and
// the item stays in edit) and then writes the item with its DIFAL.
TEST_F(ItemDevolucaoTest, GravaRunsTheHeadersChecksAndWritesTheDifal) {
  SeedItem({{"SITUACAO_TRIBUTARIA_ICMS", "051"}});
  fx->Exec("UPDATE KORVA_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'D'");
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ed.PageControl3->SetActivePage(ed.TabDIFAL);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal));
    item.FieldByName("ICMS_DIFERIDO").SetAsFloat(101);
    dialogs->Expect("Atenção! Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!",
                    ui::TMsgDlgType::mtError);
    EXPECT_EQ(testkit::Raised([&] { ed.Grava(); }), "Operation aborted");
    EXPECT_EQ(item.State(), db::TDataSetState::dsEdit);
    item.FieldByName("ICMS_DIFERIDO").SetAsFloat(50);
    ed.Grava();
  });
  EXPECT_EQ(fx->Scalar("SELECT DIFAL_BASE_ICMS_DESTINO || '|' || DIFAL_VALOR_ICMS_DESTINO || '|' || "
                       "DIFAL_PERCENTUAL_PARTILHA || '|' || FORMA_CALCULO_DIFAL || '|' || ICMS_DIFERIDO "
                       "FROM KORVA_MAT.ITEM_NOTA_DEVOLUCAO")
                .AsString(),
            "1100|80|100|D|50");
}

// --- the calculation form from the database -------------------------------------------------------------

// One query of candidates: parameter rows of the route and entry category
// within their validity (bounds included, on the day), 0 or null matching
// anything ("0" for the situation), ranked by the columns they set, equal
// ranks by key; then the classification's exception, then the supplier;
// with the automatic entry taxes off only the last two count; "U" only
// without any candidate.
TEST_F(ItemDevolucaoTest, FormOfTheEntryTaxParametersByPriorityValidityAndWildcards) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = ' 01/01/2026 ', "
           "ATIVA_NOTA_ENTRADA_UNIFICADA = 1");
  fx->Exec("UPDATE KORVA_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'F'");
  fx->Exec("UPDATE KORVA_FIS.CLASSIFICACAO_FISCAL SET FORMA_CALCULO_DIFAL = 'X', POSSUI_EXCECAO_REGRA_DIFAL = 1");
  fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 12}, {"DESCRICAO", "Couro"}}});
  auto parametro = [](int id, const char* forma, core::Variant natureza, core::Variant enquadramento,
                      core::Variant classificacao, core::Variant cfop, core::Variant situacao, core::Variant inicio,
                      core::Variant fim) {
    return testkit::Row{{"ID_PARAMETRO_IMP_ENT_ICMS", id}, {"UF_ORIGEM", "MT"}, {"UF_DESTINO", "SP"},
                        {"SEQUENCIAL_CATEGORIA_ENTRADA", 4}, {"DIFAL_FORMA_CALCULO", forma},
                        {"NATUREZA_ESTABELECIMENTO", natureza}, {"ENQUADRAMENTO_ESTABELECIMENTO", enquadramento},
                        {"ID_CLASSIFICACAO_FISCAL", classificacao}, {"CODIGO_NATUREZA_OPERACAO", cfop},
                        {"CODIGO_SITUACAO_TRIBUTARIA", situacao}, {"DATA_INICIAL", inicio}, {"DATA_FINAL", fim}};
  };
  const core::Variant nulo = core::Variant::Null();
  fx->Seed("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS",
           {parametro(10, "A", 1, 2, 1, nulo, nulo, Dia(1, 0.75), Dia(31)),  // all three set: 0
            parametro(11, "B", 1, 0, nulo, nulo, nulo, nulo, nulo),        // the nature only: 4
            parametro(13, "D", nulo, 0, 0, 6202, "0", nulo, nulo),         // none: 7
            parametro(12, "C", 0, nulo, nulo, nulo, "000", nulo, nulo)});  // none: 7, the lower key
  struct Caso {
    const char* nome;
    const char* situacao;
    const char* origem;
    double material, natureza, enquadramento, classificacao, cfop;
    core::Variant data;
    const char* forma;
  } casos[] = {
      {"the most specific row", "000", "MT", 11, 1, 2, 1, 6202, Dia(2), "A"},
      {"its first day, whatever the hour", "000", "MT", 11, 1, 2, 1, 6202, Dia(1, 0.1), "A"},
      {"its last day, whatever the hour", "000", "MT", 11, 1, 2, 1, 6202, Dia(31, 0.9), "A"},
      {"after its last day", "000", "MT", 11, 1, 2, 1, 6202, core::Variant::FromDate(core::EncodeDate(2026, 4, 1)),
       "B"},
      {"arguments of 0 match every row", "000", "MT", 11, 0, 0, 0, 0, Dia(2), "A"},
      {"another nature: equal ranks by key", "000", "MT", 11, 5, 2, 1, 6202, Dia(2), "C"},
      {"another situation: the wildcard row", "020", "MT", 11, 5, 2, 1, 6202, Dia(2), "D"},
      {"another CFOP too: the classification's exception", "020", "MT", 11, 5, 2, 1, 5202, Dia(2), "X"},
      {"another route: the exception before the supplier", "000", "GO", 11, 1, 2, 1, 6202, Dia(2), "X"},
      {"no exception: the supplier", "000", "GO", 12, 1, 2, 1, 6202, Dia(2), "F"},
  };
  auto forma = [](const Caso& c, double fornecedor) {
    return nf::notas::parametrosNotaEntradaUnificada(c.situacao, c.origem, "SP", fornecedor, c.material, 4,
                                                     c.natureza, c.enquadramento, c.classificacao, c.cfop,
                                                     c.data.AsFloat());
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(forma(c, 7001), c.forma);
  }
  // the switch off: the exception and the supplier only
  for (const char* texto : {"INICIO_IMPOSTO_ENTRADA_AUTO = '  '", "ATIVA_NOTA_ENTRADA_UNIFICADA = 0"}) {
    SCOPED_TRACE(texto);
    fx->Exec("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = '01/01/2026', "
             "ATIVA_NOTA_ENTRADA_UNIFICADA = 1");
    fx->Exec(std::string("UPDATE KORVA.CONFIG_KORVA SET ") + texto);
    EXPECT_EQ(forma(casos[0], 7001), "X");
    EXPECT_EQ(forma(casos[9], 7001), "F");
  }
  fx->Exec("UPDATE KORVA_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = NULL");
  EXPECT_EQ(forma(casos[9], 7001), "");  // a supplier without a form: the other form
  EXPECT_EQ(forma(casos[9], 9999), "U");  // no candidate at all
}

}  // namespace
}  // namespace notastest
