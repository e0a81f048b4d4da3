// The billing item editor driven from the browser and the header editor:
// its show, the DIEF list, the operation-nature check, the tax-situation
// exits and the monophasic lock, the ICMS and ST exits, the weighing check,
// the product refresh and the save through the header's item list, where a
// recording subclass stands in for the relief, DIFAL, monophasic and
// PIS/COFINS steps to show when they run; then those steps themselves on
// the editor as the module installs it.
#include <algorithm>
#include <typeinfo>

#include <gtest/gtest.h>

#include "forms/PesquisaGlobal.h"
#include "forms/PesquisaGlobal5.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/NotasFiscaisFaturamentoItensDetalhe.h"
#include "invoices/Registro.h"
#include "invoices/Vizinhos.h"
#include "invoices/tests/NotasFiscaisFixture.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/Database.h"
#include "runtime/Library.h"
#include "runtime/Lifecycle.h"
#include "testkit/Raised.h"

namespace notastest {
namespace {

using nf::notas::TF_NotasFiscaisDetalhe;
using nf::notas::TF_NotasFiscaisFaturamentoItensDetalhe;
using testkit::UiDriver;
using Textos = std::vector<std::string>;

// The editor with the relief, DIFAL, monophasic and PIS/COFINS steps
// recorded instead of run.
class EditorEmTeste : public TF_NotasFiscaisFaturamentoItensDetalhe {
public:
  using TF_NotasFiscaisFaturamentoItensDetalhe::TF_NotasFiscaisFaturamentoItensDetalhe;
  Textos passos;
  bool produtoMonofasico = false;

  void CalculaDesoneracao() override { passos.push_back("CalculaDesoneracao"); }
  void CarregaBeneficioFiscal() override { passos.push_back("CarregaBeneficioFiscal"); }
  void habilitarDIFAL() override { passos.push_back("habilitarDIFAL"); }
  void ExibeTributacaoMonofasica(bool v) override {
    passos.push_back(std::string("ExibeTributacaoMonofasica ") + (v ? "1" : "0"));
    Pn_TributacaoMonofasica->SetVisible(v);
  }
  void CarregaAliquotasMonofasicas() override { passos.push_back("CarregaAliquotasMonofasicas"); }
  void CalculaICMSMonofasico() override { passos.push_back("CalculaICMSMonofasico"); }
  void DBEdit31Exit(ui::TObject*) override {}
  void DBEdit32Exit(ui::TObject*) override {}
  void DBEdit6Exit(ui::TObject*) override {}
  void DBEdit35Exit(ui::TObject*) override {}
  void edtAliquotaDesoneracaoEnter(ui::TObject*) override {}
  void edtAliquotaDesoneracaoExit(ui::TObject*) override {}

  double OldReducao() const { return old_aliquota_reducao; }
  int TipoTributacao() const { return V_CodigoTipoTributacao; }
  int Conta(const std::string& passo) const { return static_cast<int>(std::count(passos.begin(), passos.end(), passo)); }
};

class ItemFaturamentoTest : public NotasTest {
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
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::faturamento, [](ui::TComponent* owner) {
      auto& cabecalho = dynamic_cast<TF_NotasFiscaisDetalhe&>(*owner);
      return static_cast<nf::notas::TF_EditorItensNota*>(ui::Create<EditorEmTeste>(owner, cabecalho));
    });
    fx->Seed("KORVA.CONFIG_KORVA", {{{"ATIVA_LOG_AUDITORIA", 1}, {"TABELA_PAUTA", 7}, {"MOEDA_NACIONAL", 1}}});
    fx->Seed("KORVA_MAT.ESTADO", {{{"UF", "SP"}, {"NOME", "São Paulo"}, {"CODIGO_REGIAO_UF", 3}},
                                  {{"UF", "EX"}, {"NOME", "Exterior"}, {"CODIGO_REGIAO_UF", 9}}});
    fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 1}, {"NOME", "Supermercado Bom Preço Ltda"},
                                     {"TIPO_ENTIDADE", "J"}, {"UF", "SP"}, {"RG_INSCRICAO", " ISENTO "},
                                     {"SIMPLES_NACIONAL", 0}}});
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 1");
    fx->Seed("KORVA_MAT.NATUREZA_OPERACAO",
             {{{"CODIGO_NATUREZA_OPERACAO", "5101"}, {"NOME", "Venda"}, {"OPERACAO", "S"}, {"TIPO_NATUREZA", "DE"}},
              {{"CODIGO_NATUREZA_OPERACAO", "6101"}, {"NOME", "Venda fora do estado"}, {"OPERACAO", "S"},
               {"TIPO_NATUREZA", "FE"}},
              {{"CODIGO_NATUREZA_OPERACAO", "7101"}, {"NOME", "Exportação"}, {"OPERACAO", "S"},
               {"TIPO_NATUREZA", "EI"}},
              {{"CODIGO_NATUREZA_OPERACAO", "7102"}, {"NOME", "Exportação de mercadoria"}, {"OPERACAO", "S"},
               {"TIPO_NATUREZA", "EI"}},
              {{"CODIGO_NATUREZA_OPERACAO", "1202"}, {"NOME", "Devolução de venda"}, {"OPERACAO", "E"},
               {"TIPO_NATUREZA", "DE"}}});
    fx->Seed("KORVA_FIS.CLASSIFICACAO_FISCAL", {{{"ID_CLASSIFICACAO_FISCAL", 1}, {"CODIGO_NCM", "0201.30.00"}}});
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 10}, {"CODIGO_PRODUTO", 110}, {"DESCRICAO", "Alcatra"},
                                    {"ID_CLASSIFICACAO_FISCAL", 1}, {"SEQUENCIAL_GRUPO_ICMS", 5}}});
    struct Situacao {
      const char* codigo;
      int tipo, diferimento, reducao, st, monofasica;
    };
    const Situacao situacoes[] = {
        {"000", 1, 0, 0, 0, 0}, {"020", 1, 0, 1, 0, 0}, {"051", 1, 1, 0, 0, 0}, {"010", 1, 0, 0, 1, 0},
        {"040", 2, 0, 0, 0, 0}, {"015", 1, 0, 0, 1, 1}, {"061", 1, 0, 0, 0, 1}, {"053", 1, 1, 0, 0, 1},
    };
    for (const Situacao& s : situacoes)
      fx->Seed("KORVA_FIS.SITUACAO_TRIBUTARIA",
               {{{"CODIGO_SITUACAO_TRIBUTARIA", s.codigo}, {"DESCRICAO", std::string("Situação ") + s.codigo},
                 {"CODIGO_TIPO_TRIBUTACAO", s.tipo}, {"CODIGO_TIPO_TRIBUTACAO_ICMS", s.tipo},
                 {"DIFERIMENTO", s.diferimento}, {"CODIGO_TIPO_REDUCAO", s.reducao},
                 {"SUBSTITUICAO_TRIBUTARIA", s.st}, {"TRIBUTACAO_MONOFASICA", s.monofasica}}});
    fx->Seed("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
             {{{"CODIGO_SITUACAO_PIS_COFINS", "01"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 1},
               {"DESCRICAO", "Tributável"}},
              {{"CODIGO_SITUACAO_PIS_COFINS", "06"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 2},
               {"DESCRICAO", "Alíquota zero"}}});
    fx->Seed("KORVA_FIS.OPERACAO_ST_DIEF", {{{"CODIGO", "1"}, {"OPERACAO", "S"}, {"DESCRICAO", "Retenção"}},
                                            {{"CODIGO", "2"}, {"OPERACAO", "S"}, {"DESCRICAO", "Isenta"}},
                                            {{"CODIGO", "3"}, {"OPERACAO", "S"}, {"DESCRICAO", "Diferida"}},
                                            {{"CODIGO", "4"}, {"OPERACAO", "S"}, {"DESCRICAO", "Outras"}},
                                            {{"CODIGO", "1"}, {"OPERACAO", "E"}, {"DESCRICAO", "Entrada"}}});
    fx->Seed("KORVA_FIS.FORMATO_ICMS_ST_RETIDO", {{{"CODIGO", 1}, {"DESCRICAO", "Formato 1"}},
                                                  {{"CODIGO", 2}, {"DESCRICAO", "Formato 2"}}});
    fx->ClearLog();
  }

  void TearDown() override {
    nf::notas::SetCriadorEditorNota(nullptr);
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::faturamento, nullptr);
    NotasTest::TearDown();
  }

  // A billing item of invoice 1: 2 units weighing 10 kg at 20 by weight,
  // CFOP 5101, ICMS situation 000 at 12 % over 1000, PIS situation 01.
  void SeedItem(int id, testkit::Row extra = {}) {
    // the situation's code is stored twice, as the item's modify writes it
    for (const auto& [coluna, valor] : testkit::Row(extra))
      if (coluna == "SITUACAO_TRIBUTARIA_ICMS") extra.emplace_back("CODIGO_SITUACAO_TRIBUTARIA", valor);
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
                                                    {"SITUACAO_TRIBUTARIA_ICMS", "000"},
                                                    {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                                                    {"MODALIDADE_ICMS", 3},
                                                    {"BASE_CALCULO_ICMS", 1000},
                                                    {"ALIQUOTA_ICMS_NFE", 12},
                                                    {"VALOR_ICMS_NFE", 120},
                                                    {"ICMS_DIFERIDO", 0},
                                                    {"ALIQUOTA_REDUCAO", 0},
                                                    {"BASE_CALCULO_ICMS_ST", 0},
                                                    {"ALIQUOTA_ICMS_ST", 0},
                                                    {"ALIQUOTA_REDUCAO_ICMS_ST", 0},
                                                    {"ANULACAO_PROPORCIONAL", 0},
                                                    {"VALOR_ICMS_ST", 0},
                                                    {"VALOR_ICMS_ST_RETIDO", 0},
                                                    {"SITUACAO_TRIBUTARIA_PIS", "01"},
                                                    {"SITUACAO_TRIBUTARIA_COFINS", "01"}},
                                                   extra)});
  }

  // The browser on invoice 1, "&Altera", the billing tab's "&Modifica" and
  // `passo` in the item editor; the item's pending changes are dropped
  // before the editor closes unless `passo` saved them.
  void Edita(std::function<void(EditorEmTeste&, db::TQuery&, TF_NotasFiscaisDetalhe&)> passo) {
    EditaCom<EditorEmTeste>(passo);
  }

  template <class Editor>
  void EditaCom(std::function<void(Editor&, db::TQuery&, TF_NotasFiscaisDetalhe&)> passo) {
    auto& f = Abre();
    Lista(f, "G");
    f.MainTable.First();
    host->Expect("F_NotasFiscaisDetalhe", [this, passo](ui::TForm& e) {
      auto& cabecalho = static_cast<TF_NotasFiscaisDetalhe&>(e);
      cabecalho.PageControl1->SetActivePage(cabecalho.tbItensFaturamento);
      host->Expect("F_NotasFiscaisFaturamentoItensDetalhe", [&cabecalho, passo](ui::TForm& t) {
        db::TQuery& item = cabecalho.Q_Item_Saida;
        passo(dynamic_cast<Editor&>(t), item, cabecalho);
        if (nf::notas::Editando(item)) item.Cancel();
        return ui::mrCancel;
      });
      EXPECT_TRUE(UiDriver::Click(*cabecalho.B_Modifica));
      return ui::mrCancel;
    });
    ASSERT_TRUE(UiDriver::Click(*f.B_Altera));
  }

  // Leaves `edit` for `proximo` as the user does, after entering it.
  static void Passa(ui::TForm&, ui::TWinControl& edit, ui::TWinControl& proximo) {
    UiDriver::Focus(edit);
    UiDriver::Focus(proximo);
  }

  // Enters `edit`, lets the user's value `valor` reach its field and leaves
  // it for `proximo`.
  static void Muda(ui::TDBEdit& edit, db::TQuery& item, const core::Variant& valor, ui::TWinControl& proximo) {
    UiDriver::Focus(edit);
    item.FieldByName(edit.DataField()).SetValue(valor);
    UiDriver::Focus(proximo);
  }

  static Textos ListaDief(EditorEmTeste& ed) {
    Textos t;
    for (ed.qryDief.First(); !ed.qryDief.Eof(); ed.qryDief.Next())
      t.push_back(ed.qryDief.FieldByName("DESCRITIVO").AsString());
    return t;
  }

  core::Variant Item(int id, const std::string& coluna) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = " +
                      std::to_string(id));
  }
};

// --- show -------------------------------------------------------------------------------------------

// The show prepares the item: the DIEF list for its in-state nature, the
// ICMS page, the retained-ST formats after an empty one, the situation
// rules, the ST groups locked for a situation without ST, and the
// neighbours' steps in the show's order (the DIFAL page after the DIEF and
// situations, the benefits and then the monophasic panel).
TEST_F(ItemFaturamentoTest, ShowPreparesTheItemInItsOrder) {
  SeedNota(1, {{"TOTAL_PRODUTOS", 200}});
  SeedItem(1, {{"ALIQUOTA_REDUCAO", 15}, {"POSSUI_RESOLUCAO_ICMS_SEFAZ", 1}});
  Edita([&](EditorEmTeste& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    EXPECT_EQ(ed.Caption(), "Detalhes Item Saída - Faturamento");
    EXPECT_FALSE(ed.B_Novo->Visible());
    EXPECT_FALSE(ed.Novo1->Visible);
    EXPECT_EQ(ed.passos, (Textos{"habilitarDIFAL", "CarregaBeneficioFiscal", "ExibeTributacaoMonofasica 0"}));
    EXPECT_EQ(ed.PageControl3->ActivePage(), ed.TabICMS);
    EXPECT_EQ(ed.gbTributacao->Caption(), "Tributação");
    Textos paginas;
    for (int i = 0; i < ed.PageControl3->PageCount(); ++i) paginas.push_back(ed.PageControl3->Pages(i)->Caption());
    EXPECT_EQ(paginas, (Textos{"ICMS", "ICMS ST", "IPI", "PIS/COFINS", "DIFAL"}));

    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "2 - Isenta", "3 - Diferida", "4 - Outras"}));
    EXPECT_TRUE(ed.lkpcb_Dief->Enabled());
    ed.Q_Formato.First();
    EXPECT_TRUE(ed.Q_Formato.FieldByName("CODIGO").IsNull());
    EXPECT_EQ(ed.Q_Formato.RecordCount(), 3);

    // situation 000: taxed, no reduction, no ST
    EXPECT_DOUBLE_EQ(item.FieldByName("ALIQUOTA_REDUCAO").AsFloat(), 0);
    EXPECT_FALSE(ed.DBEdit30->Enabled());
    EXPECT_TRUE(ed.DBEdit21->Enabled());
    EXPECT_DOUBLE_EQ(ed.OldReducao(), 0);
    EXPECT_EQ(ed.TipoTributacao(), 1);
    EXPECT_FALSE(ed.DBEditdiferido->Enabled());
    for (ui::TDBEdit* e : {ed.DBEdit22, ed.DBEdit41, ed.DBEdit23, ed.DBEBaseCalculo, ed.DBEValor}) {
      EXPECT_FALSE(e->Enabled()) << e->Name;
      EXPECT_EQ(e->Color, ui::clBtnFace) << e->Name;
    }
    EXPECT_FALSE(ed.DBLKFormato->Enabled());
    // display-only controls stay disabled
    for (ui::TDBEdit* e : {ed.DBEdit1, ed.DBEdit3, ed.DBEdit4, ed.DBEdit2, ed.DBEdit19, ed.DBEdit48})
      EXPECT_FALSE(e->Enabled()) << e->Name;
    EXPECT_EQ(ed.AdrockDBRadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(ed.cxDBRadioGroup2->ItemIndex(), 1);
    // the customer's entity: a legal person registered as exempt
    EXPECT_EQ(ed.Q_Entidade.FieldByName("INDICADOR").AsInteger(), 2);
    EXPECT_EQ(ed.Q_Entidade.FieldByName("CONSUMIDOR_FINAL").AsInteger(), 0);
  });
}

// --- DIEF --------------------------------------------------------------------------------------------

// The DIEF operations follow the nature and the tax value; an interstate
// nature clears the chosen operation and locks the list, an incoming
// operation lists nothing; a changed ST value of the item (or of its
// retained ST) rebuilds the list with the changed value.
TEST_F(ItemFaturamentoTest, DiefListFollowsTheNatureTheValueAndTheItemsStChanges) {
  SeedNota(1);
  SeedItem(1, {{"OPERACAO_ST_DIEF", "2"}});
  Edita([&](EditorEmTeste& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    struct Caso {
      const char* operacao;
      const char* local;
      double valor;
      Textos lista;
      bool dentroDoEstado;  // the list is open and the chosen operation kept
    } casos[] = {
        {"S", "DE", 0, {"NULL", "2 - Isenta", "3 - Diferida", "4 - Outras"}, true},
        {"S", "DE", 12.5, {"NULL", "1 - Retenção"}, true},
        {"S", "DE", -1, {"NULL"}, true},
        {"E", "DE", 0, {}, true},
        {"S", "EI", 0, {"NULL"}, false},
        {"S", "FE", 10, {"NULL"}, false},
    };
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(c.operacao) + " " + c.local + " " + core::FloatToStr(c.valor));
      item.FieldByName("OPERACAO_ST_DIEF").SetAsString("2");
      ed.configurarDief(c.operacao, c.local, c.valor);
      EXPECT_EQ(ListaDief(ed), c.lista);
      EXPECT_EQ(ed.lkpcb_Dief->Enabled(), c.dentroDoEstado);
      EXPECT_EQ(item.FieldByName("OPERACAO_ST_DIEF").IsNull(), !c.dentroDoEstado);
    }

    // the header's notices pass the item's nature and the changed value
    item.FieldByName("VALOR_ICMS_ST").SetAsFloat(10);
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "1 - Retenção"}));
    EXPECT_TRUE(ed.lkpcb_Dief->Enabled());
    item.FieldByName("VALOR_ICMS_ST_RETIDO").SetAsFloat(3);
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "1 - Retenção"}));
    item.FieldByName("VALOR_ICMS_ST").SetAsFloat(0);  // the changed value, not the sum
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "2 - Isenta", "3 - Diferida", "4 - Outras"}));
    item.FieldByName("VALOR_ICMS_ST_RETIDO").SetAsFloat(4);
    item.FieldByName("ALIQUOTA_ICMS_ST").SetAsFloat(0);  // not an ST value: the list stays
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "1 - Retenção"}));
  });
}

// --- operation nature ----------------------------------------------------------------------------------

// The check runs only for a code that differs from the one read; with CFOP
// checking and a foreign customer, in-state and interstate natures get the
// export refusal, an unknown code its own, and each refusal puts the focus
// back on the code; an export nature is accepted and named. The DIFAL page
// is refreshed after every exit, refused or not.
TEST_F(ItemFaturamentoTest, NatureExitChecksAChangedCodeAgainstTheStates) {
  SeedNota(1, {{"UF", "EX"}});
  SeedItem(1, {{"CODIGO_NATUREZA_OPERACAO", "7101"}});
  Edita([&](EditorEmTeste& ed, db::TQuery& item, TF_NotasFiscaisDetalhe& cabecalho) {
    cabecalho.valida_cfop = 1;
    EXPECT_EQ(item.FieldByName("NATUREZA_OPERACAO").AsString(), "Exportação");
    item.FieldByName("NATUREZA_OPERACAO").SetAsString("(não verificada)");
    ed.passos.clear();
    fx->ClearLog();
    Passa(ed, *ed.DBEdit5, *ed.DBEdit47);
    EXPECT_EQ(item.FieldByName("NATUREZA_OPERACAO").AsString(), "(não verificada)");
    EXPECT_EQ(ed.passos, Textos{"habilitarDIFAL"});
    for (const auto& s : fx->StatementLog()) EXPECT_EQ(s.sql.find("NATUREZA_OPERACAO"), std::string::npos) << s.sql;

    const std::pair<const char*, const char*> recusas[] = {
        {"5101", "Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !"},
        {"6101", "Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !"},
        {"9999", "Natureza de Operação inexistente !"},
        {"1202", "Natureza de Operação inexistente !"},
    };
    for (const auto& [codigo, mensagem] : recusas) {
      SCOPED_TRACE(codigo);
      ed.passos.clear();
      dialogs->Expect(mensagem, ui::TMsgDlgType::mtError);
      Muda(*ed.DBEdit5, item, core::Variant(codigo), *ed.DBEdit47);
      EXPECT_TRUE(ed.DBEdit5->Focused());
      EXPECT_EQ(item.FieldByName("NATUREZA_OPERACAO").AsString(), "(não verificada)");
      EXPECT_EQ(ed.passos, Textos{"habilitarDIFAL"});
    }
    ed.passos.clear();
    Muda(*ed.DBEdit5, item, core::Variant("7102"), *ed.DBEdit47);
    EXPECT_EQ(item.FieldByName("NATUREZA_OPERACAO").AsString(), "Exportação de mercadoria");
    EXPECT_FALSE(ed.lkpcb_Dief->Enabled());
    EXPECT_EQ(ListaDief(ed), Textos{"NULL"});
    EXPECT_EQ(ed.passos, Textos{"habilitarDIFAL"});
  });
}

// --- tax situations -------------------------------------------------------------------------------------

// A changed ICMS situation is described, evaluated and recomputed: a
// deferral situation proposes the group's share for an empty deferral (and
// keeps one already set), an untaxed one zeroes and locks rate, reduction
// and value, an ST situation with no reduction leaves every ST edit enabled
// with the ST reduction at 0. A code the table does not know is refused
// before anything changes. An unchanged exit still enables the ST groups
// and refreshes the ICMS group, but runs no relief.
TEST_F(ItemFaturamentoTest, IcmsSituationExitAppliesTheRulesAndRefusesUnknownCodes) {
  fx->Seed("KORVA_FIS.SITUACAO_TRIBUTARIA", {{{"CODIGO_SITUACAO_TRIBUTARIA", "041"}, {"DESCRICAO", "Situação 041"},
                                              {"CODIGO_TIPO_TRIBUTACAO", 1}, {"DIFERIMENTO", 1}}});
  SeedNota(1, {{"TOTAL_PRODUTOS", 200}});
  SeedItem(1, {{"ALIQUOTA_REDUCAO_ICMS_ST", 5}, {"ALIQUOTA_ICMS", 12}, {"ALIQUOTA_REDUCAO", 0}});
  Edita([&](EditorEmTeste& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ui::TDBEdit& proximo = *ed.DBEdit5;
    ed.vicmsDiferidoGrupoICMS = 33.33;
    ed.passos.clear();
    Muda(*ed.DBEdit47, item, core::Variant("051"), proximo);
    EXPECT_EQ(item.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "Situação 051");
    EXPECT_DOUBLE_EQ(item.FieldByName("ICMS_DIFERIDO").AsFloat(), 33.33);
    EXPECT_TRUE(ed.DBEditdiferido->Enabled());
    EXPECT_EQ(ed.DBEditdiferido->Color, ui::clWindow);
    EXPECT_DOUBLE_EQ(item.FieldByName("BASE_CALCULO_ICMS").AsFloat(), 1000);  // the base as opened
    EXPECT_EQ(item.FieldByName("MOTREDADREM").AsInteger(), 9);
    EXPECT_EQ(ed.Label30->Caption(), "Aliq.");
    EXPECT_EQ(ed.passos, (Textos{"habilitarDIFAL", "CalculaDesoneracao"}));  // the nature edit's exit first

    item.FieldByName("ICMS_DIFERIDO").SetAsFloat(10);
    Muda(*ed.DBEdit47, item, core::Variant("041"), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("ICMS_DIFERIDO").AsFloat(), 10);

    Muda(*ed.DBEdit47, item, core::Variant("040"), proximo);
    for (const char* c : {"ALIQUOTA_ICMS_NFE", "ALIQUOTA_REDUCAO", "VALOR_ICMS_NFE", "ICMS_DIFERIDO"})
      EXPECT_DOUBLE_EQ(item.FieldByName(c).AsFloat(), 0) << c;
    for (ui::TDBEdit* e : {ed.DBEdit21, ed.DBEdit30}) {
      EXPECT_FALSE(e->Enabled()) << e->Name;
      EXPECT_EQ(e->Color, nf::notas::kClInactiveBorder) << e->Name;
    }
    EXPECT_EQ(item.FieldByName("CODIGO_TIPO_TRIBUTACAO_ICMS").AsInteger(), 2);

    Muda(*ed.DBEdit47, item, core::Variant("010"), proximo);
    for (ui::TDBEdit* e : {ed.DBEdit22, ed.DBEdit41, ed.DBEdit42, ed.DBEdit23, ed.EdtAnulacao, ed.DBEBaseCalculo,
                           ed.DBEAliquota, ed.DBEAliqReducao, ed.DBEValor})
      EXPECT_TRUE(e->Enabled()) << e->Name;
    EXPECT_TRUE(ed.DBLKFormato->Enabled());
    EXPECT_DOUBLE_EQ(item.FieldByName("ALIQUOTA_REDUCAO_ICMS_ST").AsFloat(), 0);
    EXPECT_EQ(item.FieldByName("MODALIDADE_ICMS_ST").AsInteger(), 3);  // from the ICMS modality
    EXPECT_EQ(ed.cxDBRadioGroup1->ItemIndex(), 1);

    // unknown code: refused, nothing zeroed, no relief
    item.FieldByName("ALIQUOTA_ICMS_NFE").SetAsFloat(18);
    item.FieldByName("BASE_CALCULO_ICMS_ST").SetAsFloat(900);
    ed.passos.clear();
    dialogs->Expect("É necessário informar a situação tributária do ICMS!", ui::TMsgDlgType::mtError);
    Muda(*ed.DBEdit47, item, core::Variant("0X0"), proximo);
    EXPECT_TRUE(ed.DBEdit47->Focused());
    EXPECT_DOUBLE_EQ(item.FieldByName("ALIQUOTA_ICMS_NFE").AsFloat(), 18);
    EXPECT_DOUBLE_EQ(item.FieldByName("BASE_CALCULO_ICMS_ST").AsFloat(), 900);
    EXPECT_EQ(item.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "Situação 010");
    EXPECT_EQ(ed.Conta("CalculaDesoneracao"), 0);

    // back to the stored ST code and an unchanged exit
    item.FieldByName("SITUACAO_TRIBUTARIA_ICMS").SetAsString("010");
    UiDriver::Focus(proximo);
    ed.DBEdit22->SetEnabled(false);
    ed.passos.clear();
    fx->ClearLog();
    Passa(ed, *ed.DBEdit47, proximo);
    EXPECT_TRUE(ed.DBEdit22->Enabled());
    EXPECT_EQ(ed.Conta("CalculaDesoneracao"), 0);
    bool grupo = false;
    for (const auto& s : fx->StatementLog()) grupo = grupo || s.sql.find("SIMPLES_NACIONAL") != std::string::npos;
    EXPECT_TRUE(grupo);
    EXPECT_DOUBLE_EQ(item.FieldByName("BASE_CALCULO_ICMS_ST").AsFloat(), 900);
  });
}

// A situation of the other kind than the one the item opened with is
// refused (monophasic to ordinary and back, each with its text); a change
// within the monophasic kind is accepted.
TEST_F(ItemFaturamentoTest, MonophasicLockComparesWithTheSituationAsOpened) {
  const std::string daMonofasica =
      "Não é possível gravar! A Situação Tributária de ICMS deste item é de Tributação Monofásica e não pode ser "
      "modificada para outra que não seja do mesmo tipo!";
  const std::string paraMonofasica =
      "Não é possível gravar! A Situação Tributária de ICMS deste item NÃO é de Tributação Monofásica e não pode ser "
      "modificada para uma que seja do tipo Monofásico. A alteração deve ser feita para uma situação tributária do "
      "mesmo tipo.";
  struct Caso {
    const char* aberta;
    const char* nova;
    const std::string* recusa;
  } casos[] = {{"015", "000", &daMonofasica}, {"061", "053", nullptr}, {"000", "015", &paraMonofasica}};
  SeedNota(1);
  SeedItem(1);
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.aberta) + " -> " + c.nova);
    fx->Exec(std::string("UPDATE KORVA_VEN.ITEM_SAIDA_PRODUTO SET SITUACAO_TRIBUTARIA_ICMS = '") + c.aberta +
             "', CODIGO_SITUACAO_TRIBUTARIA = '" + c.aberta + "'");
    Edita([&](EditorEmTeste& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
      ed.passos.clear();
      if (c.recusa) dialogs->Expect(*c.recusa, ui::TMsgDlgType::mtInformation);
      Muda(*ed.DBEdit47, item, core::Variant(c.nova), *ed.DBEdit5);
      EXPECT_EQ(ed.DBEdit47->Focused(), c.recusa != nullptr);
      EXPECT_EQ(item.FieldByName("SITUACAO_TRIBUTARIA_ICMS").AsString(), c.nova);
      EXPECT_EQ(ed.Conta("CalculaDesoneracao"), c.recusa ? 0 : 1);
    });
    browser->Free();
  }
}

// --- ICMS and ST -----------------------------------------------------------------------------------------

// The rate and deferral exits compute the ICMS unrounded; the ST exits the
// ST value (left alone for an ST rate of 0); the reduction exit always asks
// the header's calculation, and the relief only for a changed reduction.
TEST_F(ItemFaturamentoTest, IcmsStAndReductionExits) {
  SeedNota(1, {{"TOTAL_PRODUTOS", 200}});
  SeedItem(1, {{"SITUACAO_TRIBUTARIA_ICMS", "010"}, {"ALIQUOTA_ICMS", 12}});
  Edita([&](EditorEmTeste& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ui::TDBEdit& proximo = *ed.DBEdit5;
    Muda(*ed.DBEdit21, item, core::Variant(12.0), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_NFE").AsFloat(), 120);
    fx->Exec("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA SET DIFERIMENTO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '010'");
    ed.DBEditdiferido->SetEnabled(true);
    Muda(*ed.DBEditdiferido, item, core::Variant(33.33), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_NFE").AsFloat(), 80.004);

    item.FieldByName("BASE_CALCULO_ICMS").SetAsFloat(1000);
    item.FieldByName("BASE_CALCULO_ICMS_ST").SetAsFloat(1500);
    ed.PageControl3->SetActivePage(ed.TabICMSST);
    Muda(*ed.DBEdit41, item, core::Variant(18.0), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_ST").AsFloat(), 150);
    Muda(*ed.EdtAnulacao, item, core::Variant(50.0), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_ST").AsFloat(), 210);
    item.FieldByName("ALIQUOTA_ICMS_ST").SetAsFloat(0);
    Muda(*ed.DBEdit22, item, core::Variant(3000.0), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_ST").AsFloat(), 210);

    // the reduction (enabled for a reducing situation)
    ed.PageControl3->SetActivePage(ed.TabICMS);
    fx->Exec("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_REDUCAO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '010'");
    ed.DBEdit30->SetEnabled(true);
    item.FieldByName("DESCONTO").SetAsFloat(0);
    ed.passos.clear();
    fx->ClearLog();
    Passa(ed, *ed.DBEdit30, proximo);
    int calculos = 0;
    for (const auto& s : fx->StatementLog()) calculos += s.sql.find("CALCULOICMS") != std::string::npos;
    EXPECT_EQ(calculos, 1);
    EXPECT_EQ(ed.Conta("CalculaDesoneracao"), 0);
    // the header's calculation: 10 kg at 20 with its rate
    EXPECT_DOUBLE_EQ(item.FieldByName("BASE_CALCULO_ICMS").AsFloat(), 200);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_NFE").AsFloat(), 24);
    Muda(*ed.DBEdit30, item, core::Variant(50.0), proximo);
    EXPECT_EQ(ed.Conta("CalculaDesoneracao"), 1);
    EXPECT_DOUBLE_EQ(item.FieldByName("BASE_CALCULO_ICMS").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(ed.OldReducao(), 50);
  });
}

// --- weighed items -------------------------------------------------------------------------------------

// Closing checks the item's batches against its quantity after formatting
// (weights to the gram, units as whole numbers); a mismatch keeps the
// window open with its message; the unrestricted billing method skips the
// check at closing but not before "Novo"; an item without batches passes.
TEST_F(ItemFaturamentoTest, WeighingCheckAtClosingAndBeforeNovo) {
  // A meat company lists the item's own quantity (the standard list shows
  // the batches' weight as the quantity, which always matches).
  fx->Exec("UPDATE KORVA_FIS.EMPRESA SET RAMO_ATIVIDADE = 'FRIG'");
  SeedNota(1);
  SeedItem(1, {{"QUANTIDADE", 20}});
  auto lotes = [&](const std::vector<double>& pesos) {
    fx->Exec("DELETE FROM KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE");
    int id = 1;
    for (double p : pesos)
      fx->Seed("KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE",
               {{{"ID_ITEM_SAIDA_PRODUTO_LOTE", id++}, {"ID_ITEM_SAIDA_PRODUTO", 1}, {"PESO", p}}});
  };
  struct Caso {
    const char* nome;
    const char* unidade;
    const char* quantidade;  // as SQL writes it
    std::vector<double> pesos;
    const char* recusa;
  } casos[] = {
      {"weights within the gram", "P", "20", {10, 10.0001}, nullptr},
      {"units rounded", "U", "3.4", {1, 1, 1}, nullptr},
      {"no batches", "P", "7", {}, nullptr},
      {"weights apart", "P", "20", {10, 9.5}, "O total de pesagens ( 19,500 ), não confere com a quantidade do item ( 20,000 ) !"},
      {"units apart", "U", "3.6", {1, 1, 1}, "O total de pesagens ( 3 ), não confere com a quantidade do item ( 3,6 ) !"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    lotes(c.pesos);
    fx->Exec(std::string("UPDATE KORVA_VEN.ITEM_SAIDA_PRODUTO SET TIPO_UNIDADE_MEDIDA = '") + c.unidade +
             "', QUANTIDADE = " + c.quantidade);
    auto& f = Abre();
    Lista(f, "G");
    host->Expect("F_NotasFiscaisDetalhe", [&](ui::TForm& e) {
      auto& cabecalho = static_cast<TF_NotasFiscaisDetalhe&>(e);
      cabecalho.PageControl1->SetActivePage(cabecalho.tbItensFaturamento);
      host->ExpectResult("F_NotasFiscaisFaturamentoItensDetalhe", ui::mrCancel);
      if (c.recusa) {
        dialogs->Expect(c.recusa, ui::TMsgDlgType::mtError);
        host->Expect("F_NotasFiscaisFaturamentoItensDetalhe", [&](ui::TForm& t) {
          // still open: the unrestricted method lets it close
          EXPECT_TRUE(t.Visible());
          fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_C'");
          return ui::mrCancel;
        });
      }
      EXPECT_TRUE(UiDriver::Click(*cabecalho.B_Modifica));
      fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = NULL");
      return ui::mrCancel;
    });
    ASSERT_TRUE(UiDriver::Click(*f.B_Altera));
    browser->Free();
  }

  // "Novo" checks whatever the method
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_C'");
  Edita([&](EditorEmTeste& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    dialogs->Expect("O total de pesagens ( 3 ), não confere com a quantidade do item ( 3,6 ) !",
                    ui::TMsgDlgType::mtError);
    EXPECT_EQ(testkit::Raised([&] { ed.B_NovoClick(ed.B_Novo); }), "Operation aborted");
    EXPECT_EQ(item.State(), db::TDataSetState::dsEdit);
  });
}

// A batch row takes its id from the sequence and the item's id, adds its
// weight to the invoice's net weight and is written when posted.
TEST_F(ItemFaturamentoTest, NewBatchRowsAddToTheInvoiceWeight) {
  SeedNota(1, {{"PESO_LIQUIDO", 15}});
  SeedItem(1, {{"QUANTIDADE", 4.25}});
  Edita([&](EditorEmTeste& ed, db::TQuery&, TF_NotasFiscaisDetalhe& cabecalho) {
    ed.Q_Item_Lote.Append();
    ed.Q_Item_Lote.FieldByName("PESO").SetAsFloat(4.25);
    ed.Q_Item_Lote.Post();
    EXPECT_DOUBLE_EQ(cabecalho.MainTable->FieldByName("PESO_LIQUIDO").AsFloat(), 19.25);
    EXPECT_EQ(fx->Scalar("SELECT ID_ITEM_SAIDA_PRODUTO || '|' || PESO FROM KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE "
                         "WHERE ID_ITEM_SAIDA_PRODUTO_LOTE = 1")
                  .AsString(),
              "1|4,25");
    cabecalho.MainTable->Cancel();
  });
}

// --- product, total, save --------------------------------------------------------------------------------

// Leaving "Percentual Partilha" refreshes the product's description; the
// item total follows the quantities only in edit state for a user allowed
// to change invoice values.
TEST_F(ItemFaturamentoTest, PartilhaRefreshesTheDescriptionAndTheTotalNeedsTheRight) {
  SeedNota(1);
  SeedItem(1, {{"DESCONTO", 5}});
  Edita([&](EditorEmTeste& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    item.FieldByName("DESCRICAO_PRODUTO").SetAsString("(outra)");
    ed.PageControl3->SetActivePage(ed.TabDIFAL);
    Passa(ed, *ed.DB_PercentualPartilha, *ed.DB_ValorCombatePobreza);
    EXPECT_EQ(item.FieldByName("DESCRICAO_PRODUTO").AsString(), "Alcatra");

    item.FieldByName("QUANTIDADE").SetAsFloat(10);
    double antes = item.FieldByName("VALOR_TOTAL").AsFloat();
    ed.Valor_Total();  // no employee row: no right
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_TOTAL").AsFloat(), antes);
    fx->Exec("INSERT INTO KORVA_RH.FUNCIONARIO (USERNAME, ALTERAR_VALOR_NOTA) VALUES (USER, 1)");
    ed.Valor_Total();
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_TOTAL").AsFloat(), 190);  // not a meat company: by quantity
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET RAMO_ATIVIDADE = 'FRIG'");
    ed.Valor_Total();
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_TOTAL").AsFloat(), 190);  // 10 kg x 20 less 5 %
    item.FieldByName("PESO").SetAsFloat(250);
    ed.Valor_Total();
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_TOTAL").AsFloat(), 4750);
  });
}

// "&Grava" saves the item through the header's list in one transaction:
// the after-post work writes the item, then regenerates the tax lines.
TEST_F(ItemFaturamentoTest, GravaSavesThroughTheHeadersItemList) {
  SeedNota(1, {{"TOTAL_PRODUTOS", 200}});
  SeedItem(1);
  Edita([&](EditorEmTeste& ed, db::TQuery& item, TF_NotasFiscaisDetalhe& cabecalho) {
    Muda(*ed.DBEdit21, item, core::Variant(18.0), *ed.DBEdit5);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_ICMS_NFE").AsFloat(), 180);
    ed.passos.clear();
    fx->ClearLog();
    EXPECT_TRUE(UiDriver::Click(*ed.B_Grava));
    EXPECT_EQ(ed.passos, Textos{"habilitarDIFAL"});  // the focused nature edit's exit
    EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
    Textos ordem;
    for (const auto& st : fx->StatementLog()) {
      if (st.sql.rfind("UPDATE KORVA_VEN.ITEM_SAIDA_PRODUTO", 0) == 0) ordem.push_back("item");
      if (st.sql.find("gera_tributacao_resumida") != std::string::npos) ordem.push_back("tributacao");
    }
    ASSERT_GE(ordem.size(), 2u);
    EXPECT_EQ(ordem[0], "item");
    EXPECT_EQ(ordem[1], "tributacao");
    (void)cabecalho;
  });
  EXPECT_EQ(Item(1, "ALIQUOTA_ICMS_NFE || '|' || VALOR_ICMS_NFE").AsString(), "18|180");
}

// --- the editor's own relief, DIFAL, monophasic and PIS/COFINS steps --------------------------------

using Editor = TF_NotasFiscaisFaturamentoItensDetalhe;

// The editor as the module installs it, on invoice 1 of order category 7
// for customer 3001 (state SP, region 3).
class ItemFaturamentoCalculosTest : public ItemFaturamentoTest {
protected:
  void SetUp() override {
    ItemFaturamentoTest::SetUp();
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::faturamento,
                                     nf::notas::CriaNotasFiscaisFaturamentoItensDetalhe);
  }

  void EditaReal(std::function<void(Editor&, db::TQuery&, TF_NotasFiscaisDetalhe&)> passo) {
    EditaCom<Editor>(passo);
    browser->Free();
  }

  // A row of the product's ICMS group (5) for category 7 and region 3.
  void SeedGrupo(int id, testkit::Row extra) {
    fx->Seed("KORVA_VEN.ITEM_GRUPO_ICMS", {Com({{"SEQUENCIAL_ITEM_GRUPO_ICMS", id},
                                                {"SEQUENCIAL_GRUPO_ICMS", 5},
                                                {"SEQUENCIAL_CATEGORIA_PEDIDO", 7},
                                                {"DESTINO", 3}},
                                               extra)});
  }
};

// The module's registration installs this editor for the billing tab; an
// in-state item opens narrow, without the monophasic panel and the DIFAL
// page, an interstate one shows the page.
TEST_F(ItemFaturamentoCalculosTest, RegistrationInstallsTheEditorAndThePagesFollowTheItem) {
  SeedNota(1);
  SeedItem(1);
  nf::notas::RegistraNotasFiscais();
  core::ScopeGuard desinstala([] { nf::SetCriadorNotasFiscais(nullptr); });
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    EXPECT_EQ(typeid(ed), typeid(Editor));
    EXPECT_EQ(ed.Caption(), "Detalhes Item Saída - Faturamento");
    EXPECT_EQ(ed.Width, 643);
    EXPECT_EQ(ed.DBText15->Width, 399);
    EXPECT_FALSE(ed.Pn_TributacaoMonofasica->Visible());
    EXPECT_FALSE(ed.TabDIFAL->TabVisible);
    EXPECT_EQ(ed.Label30->Caption(), "Aliq.");
    Muda(*ed.DBEdit5, item, core::Variant("6101"), *ed.DBEdit47);
    EXPECT_TRUE(ed.TabDIFAL->TabVisible);
    EXPECT_TRUE(ed.TabDIFAL->Enabled());
    Muda(*ed.DBEdit5, item, core::Variant("7101"), *ed.DBEdit47);
    EXPECT_TRUE(ed.TabDIFAL->TabVisible);
    Muda(*ed.DBEdit5, item, core::Variant("5101"), *ed.DBEdit47);
    EXPECT_FALSE(ed.TabDIFAL->TabVisible);
  });
}

// The relief rate's exit runs the billing method's rule: a public body's
// relief on the ICMS base with reason 8; the group's benefit (resolution
// and adjustment code) and the company's benefit for the situation give an
// untaxed item the grossed-up relief with reason 9. A rate of 100 % is
// refused with the focus back and nothing changed; an unchanged rate runs
// nothing.
TEST_F(ItemFaturamentoCalculosTest, ReliefRateExitFollowsTheBillingMethod) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_M'");
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ORGAO_PUBLICO = 1");
  SeedNota(1, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 7}});
  SeedItem(1);
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    Muda(*ed.edtAliquotaDesoneracao, item, core::Variant(7.0), *ed.DBEdit5);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_DESONERACAO_ICMS").AsFloat(), 70);
    EXPECT_EQ(item.FieldByName("MOTIVO_DESONERACAO_ICMS").AsInteger(), 8);
    EXPECT_TRUE(item.FieldByName("COD_AJUSTE_ICMS_DESONERADO").IsNull());

    dialogs->Expect("A alíquota de desoneração deve ser menor que 100%!", ui::TMsgDlgType::mtError);
    Muda(*ed.edtAliquotaDesoneracao, item, core::Variant(100.0), *ed.DBEdit5);
    EXPECT_TRUE(ed.edtAliquotaDesoneracao->Focused());
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_DESONERACAO_ICMS").AsFloat(), 70);
  });

  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_E'");
  fx->Exec("UPDATE KORVA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1");
  // the item's own resolution flag wins over the group's
  fx->Exec("UPDATE KORVA_VEN.ITEM_SAIDA_PRODUTO SET SITUACAO_TRIBUTARIA_ICMS = '040', "
           "CODIGO_SITUACAO_TRIBUTARIA = '040', POSSUI_RESOLUCAO_ICMS_SEFAZ = 1");
  SeedGrupo(1, {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}});
  fx->Seed("KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL",
           {{{"ID_GRUPO_ICMS_BENEFICIO_FISCAL", 1}, {"SEQUENCIAL_ITEM_GRUPO_ICMS", 1}, {"BENEFICIO_FISCAL", "ID"},
             {"POSSUI_RESOLUCAO_SEFAZ_33", 1}, {"CODIGO_AJUSTE", "SP800001"}}});
  fx->Seed("KORVA_FIS.EMPRESA_BENEFICIO_ICMS",
           {{{"CODIGO_EMPRESA", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"CODIGO_BENEFICIO", "SP1"}}});
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    double p = item.FieldByName("PRECO_NOTA_FISCAL").AsFloat();
    ASSERT_GT(p, 0);
    Muda(*ed.edtAliquotaDesoneracao, item, core::Variant(10.0), *ed.DBEdit5);
    EXPECT_NEAR(item.FieldByName("VALOR_DESONERACAO_ICMS").AsFloat(), p / 0.9 * 0.1, 1e-9);
    EXPECT_EQ(item.FieldByName("MOTIVO_DESONERACAO_ICMS").AsInteger(), 9);
    EXPECT_EQ(item.FieldByName("COD_AJUSTE_ICMS_DESONERADO").AsString(), "SP800001");
    // unchanged: nothing runs (the value typed over stays)
    item.FieldByName("VALOR_DESONERACAO_ICMS").SetAsFloat(1);
    Passa(ed, *ed.edtAliquotaDesoneracao, *ed.DBEdit5);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_DESONERACAO_ICMS").AsFloat(), 1);
  });

  // a benefit without a resolution brings no adjustment code
  fx->Exec("UPDATE KORVA_VEN.GRUPO_ICMS_BENEFICIO_FISCAL SET POSSUI_RESOLUCAO_SEFAZ_33 = 0");
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    Muda(*ed.edtAliquotaDesoneracao, item, core::Variant(10.0), *ed.DBEdit5);
    EXPECT_EQ(item.FieldByName("MOTIVO_DESONERACAO_ICMS").AsInteger(), 9);
    EXPECT_TRUE(item.FieldByName("COD_AJUSTE_ICMS_DESONERADO").IsNull());
  });
}

// "Calcular" on an interstate item: for a non-contributor the differential
// on the ICMS base (the sharing made 100), asked about before replacing
// values (No keeps them, Yes recomputes); with the group's form "D" for a
// contributor final consumer the grossed-up base; a destination rate of
// 100 % refused; the group's "N" for that customer zeroes with its box.
TEST_F(ItemFaturamentoCalculosTest, CalcularComputesTheDifalByCustomerAndGroup) {
  SeedNota(1, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 7}});
  SeedItem(1, {{"CODIGO_NATUREZA_OPERACAO", "6101"}, {"ALIQ_ICMS_INTERNA_UF_DESTINO", 18}});
  SeedGrupo(1, {{"FORMA_DIFAL_CONSUMIDOR_FINAL", "U"}});
  fx->Exec("UPDATE KORVA_VEN.ENTIDADE SET NAO_CONTRIBUINTE_ICMS = 1");
  const std::string pergunta = "Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados.";
  auto difal = [](db::TQuery& i) {
    return core::FloatToStr(i.FieldByName("BASE_CALCULO_ICMS_UF_DESTINO").AsFloat()) + "|" +
           core::FloatToStr(i.FieldByName("VALOR_ICMS_INTER_UF_DESTINO").AsFloat()) + "|" +
           core::FloatToStr(i.FieldByName("VALOR_ICMS_INTER_UF_REM").AsFloat()) + "|" +
           core::FloatToStr(i.FieldByName("VALOR_COMBATE_POBREZA").AsFloat()) + "|" +
           i.FieldByName("FORMA_CALCULO_DIFAL").AsString();
  };
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    EXPECT_TRUE(ed.TabDIFAL->TabVisible);
    ed.PageControl3->SetActivePage(ed.TabDIFAL);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal1));  // all three 0: no question
    EXPECT_EQ(difal(item), "1000|60|0|0|U");
    EXPECT_DOUBLE_EQ(item.FieldByName("PERCENTUAL_ICMS_INTER_PART").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(item.FieldByName("ALIQUOTA_ICMS_INTER").AsFloat(), 12);
    item.FieldByName("ALIQ_ICMS_INTERNA_UF_DESTINO").SetAsFloat(20);
    dialogs->Expect(pergunta, ui::mrNo);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal1));
    EXPECT_EQ(difal(item), "1000|60|0|0|U");
    dialogs->Expect(pergunta, ui::mrYes);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal1));
    EXPECT_EQ(difal(item), "1000|80|0|0|U");
  });

  // a contributor final consumer
  fx->Exec("UPDATE KORVA_VEN.ENTIDADE SET NAO_CONTRIBUINTE_ICMS = 0, RG_INSCRICAO = '110042490114'");
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET CONSUMIDOR_FINAL = 1");
  fx->Exec("UPDATE KORVA_VEN.ITEM_GRUPO_ICMS SET FORMA_DIFAL_CONSUMIDOR_FINAL = 'D'");
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ASSERT_EQ(ed.Q_Entidade.FieldByName("INDICADOR").AsInteger(), 1);
    ed.PageControl3->SetActivePage(ed.TabDIFAL);
    item.FieldByName("VALOR_TOTAL").SetAsFloat(1000);
    item.FieldByName("PERCENTUAL_COMBATE_POBREZA").SetAsFloat(2);
    item.FieldByName("ALIQ_ICMS_INTERNA_UF_DESTINO").SetAsFloat(100);
    dialogs->Expect("A alíquota interna da UF de destino deve ser menor que 100%!", ui::TMsgDlgType::mtError);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal1));
    EXPECT_TRUE(item.FieldByName("FORMA_CALCULO_DIFAL").IsNull());
    EXPECT_TRUE(item.FieldByName("PERCENTUAL_ICMS_INTER_PART").IsNull());
    item.FieldByName("ALIQ_ICMS_INTERNA_UF_DESTINO").SetAsFloat(18);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal1));
    EXPECT_EQ(difal(item), "1100|80|0|20|D");
  });

  fx->Exec("UPDATE KORVA_VEN.ITEM_GRUPO_ICMS SET FORMA_DIFAL_CONSUMIDOR_FINAL = NULL");
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ed.PageControl3->SetActivePage(ed.TabDIFAL);
    dialogs->Expect("Não é possível realizar esta operação porque o Grupo de ICMS está configurado para não "
                    "calcular DIFAL para cliente Consumidor Final Contribuinte de ICMS!",
                    ui::TMsgDlgType::mtInformation);
    EXPECT_TRUE(UiDriver::Click(*ed.btnCalculoDifal1));
    EXPECT_EQ(difal(item), "0|0|0|0|N");
  });
}

// A monophasic product opens wide with its panel; a change of situation
// within the monophasic kind loads the group's ad rem rates for the new
// situation, presets the item and computes its quantities and amounts
// ("015": the blend index takes 12 % out of the own base into the
// retention, at the destination's 50 % of the rate); the retention rate's
// exit recomputes its amount; a blend index of 100 % is refused; "061"
// takes the previously retained rate and locks the ICMS rate.
TEST_F(ItemFaturamentoCalculosTest, MonophasicSituationsPresetAndComputeTheAmounts) {
  fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 50}, {"DESCRICAO", "Óleo diesel B S10"}}});
  fx->Exec("UPDATE KORVA_VEN.PRODUTO SET TRIBUTACAO_MONOFASICA = 1, CODIGO_MATERIAL = 50, INDICE_MISTURA = 12");
  SeedNota(1, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 7}});
  SeedItem(1, {{"SITUACAO_TRIBUTARIA_ICMS", "053"}, {"QUANTIDADE", 1000}, {"ALIQUOTA_ICMS_NFE", 1.1}});
  SeedGrupo(1, {{"CODIGO_SITUACAO_TRIBUTARIA", "015"}, {"ALIQUOTA", 1}, {"REDUCAO", 0},
                {"ALIQUOTA_DESTINO", 50}, {"ADREMICMSRETEN", 0.9}, {"MOTREDADREM", 3}});
  SeedGrupo(2, {{"CODIGO_SITUACAO_TRIBUTARIA", "061"}, {"ADREMICMSRET", 1.05}});
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    EXPECT_EQ(ed.Width, 781);
    EXPECT_EQ(ed.DBText15->Width, 189);
    EXPECT_TRUE(ed.Pn_TributacaoMonofasica->Visible());
    EXPECT_EQ(ed.Label30->Caption(), "Valor ad rem");
    EXPECT_EQ(ed.Label27->Caption(), "Base ICMS Monofásico");
    EXPECT_TRUE(ed.DBEditdiferido->Enabled());  // "53"
    EXPECT_FALSE(ed.edtAliquotaDesoneracao->Enabled());

    Muda(*ed.DBEdit47, item, core::Variant("015"), *ed.DBEdit5);
    auto valores = [&](std::initializer_list<const char*> colunas) {
      std::string r;
      for (const char* c : colunas) r += (r.empty() ? "" : "|") + core::FloatToStr(item.FieldByName(c).AsFloat());
      return r;
    };
    EXPECT_EQ(valores({"ALIQUOTA_ICMS_NFE", "ADREMICMSRETEN", "PERCENTUAL_INDICE_MISTURA", "MOTREDADREM"}),
              "1|0,5|12|3");
    EXPECT_EQ(valores({"BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "QBCMONORETEN", "VICMSMONORETEN"}), "880|880|120|60");
    EXPECT_TRUE(ed.BEdt_adRemICMSReten->Enabled());
    EXPECT_FALSE(ed.DBEditdiferido->Enabled());

    Muda(*ed.BEdt_adRemICMSReten, item, core::Variant(0.9), *ed.DBEdit5);
    EXPECT_DOUBLE_EQ(item.FieldByName("VICMSMONORETEN").AsFloat(), 108);

    item.FieldByName("PERCENTUAL_INDICE_MISTURA").SetAsFloat(100);
    dialogs->Expect("O índice de mistura do produto deve ser menor que 100%!", ui::TMsgDlgType::mtError);
    Muda(*ed.DBEdit21, item, core::Variant(1.0), *ed.DBEdit5);
    EXPECT_EQ(valores({"BASE_CALCULO_ICMS", "QBCMONORETEN", "VICMSMONORETEN"}), "880|120|108");

    Muda(*ed.DBEdit47, item, core::Variant("061"), *ed.DBEdit5);
    EXPECT_EQ(valores({"ALIQUOTA_ICMS_NFE", "ADREMICMSRET", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "QBCMONORET",
                       "VICMSMONORET", "QBCMONORETEN", "MOTREDADREM"}),
              "0|1,05|0|0|1000|1050|0|9");
    EXPECT_FALSE(ed.DBEdit21->Enabled());
    EXPECT_TRUE(ed.Edt_adRemICMSRet->Enabled());
    Muda(*ed.Edt_adRemICMSRet, item, core::Variant(1.1), *ed.DBEdit5);
    EXPECT_DOUBLE_EQ(item.FieldByName("VICMSMONORET").AsFloat(), 1100);

    // a row being inserted gets the rates loaded but no presets
    item.Cancel();
    item.Insert();
    item.FieldByName("CODIGO_PRODUTO").SetAsFloat(110);
    item.FieldByName("SEQUENCIAL_PRODUTO").SetAsFloat(10);
    item.FieldByName("SITUACAO_TRIBUTARIA_ICMS").SetAsString("015");
    ed.CarregaAliquotasMonofasicas();
    EXPECT_TRUE(ed.Pn_TributacaoMonofasica->Visible());
    for (const char* c : {"ALIQUOTA_ICMS_NFE", "ADREMICMSRETEN", "PERCENTUAL_INDICE_MISTURA", "MOTREDADREM"})
      EXPECT_TRUE(item.FieldByName(c).IsNull()) << c;
    item.Cancel();
  });
}

// The PIS and COFINS exits: a rate's exit always computes, a base's only
// under a rate above 0, and a base taken to 0 under a rate leaves 0. The
// revenue-nature search lists the natures of the item's situation, which
// reaches the statement through the key list; a code of another situation
// is cleared on leaving the edit.
TEST_F(ItemFaturamentoCalculosTest, PisCofinsValuesAndTheRevenueNature) {
  SeedNota(1);
  SeedItem(1, {{"BASE_CALCULO_PIS", 1000}, {"BASE_CALCULO_COFINS", 1000}, {"VALOR_PIS_NFE", 5}});
  fx->Seed("KORVA_FIS.NATUREZA_RECEITA_PIS_COFINS",
           {{{"ID_NATUREZA_RECEITA_PIS_COFINS", 1}, {"CODIGO_SITUACAO_PIS_COFINS", "06"},
             {"CODIGO_NATUREZA_RECEITA", "101"}, {"DESCRICAO", "Carnes bovinas"}},
            {{"ID_NATUREZA_RECEITA_PIS_COFINS", 2}, {"CODIGO_SITUACAO_PIS_COFINS", "06"},
             {"CODIGO_NATUREZA_RECEITA", "102"}, {"DESCRICAO", "Carnes suínas"}},
            {{"ID_NATUREZA_RECEITA_PIS_COFINS", 3}, {"CODIGO_SITUACAO_PIS_COFINS", "04"},
             {"CODIGO_NATUREZA_RECEITA", "201"}, {"DESCRICAO", "Combustíveis"}}});
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ed.PageControl3->SetActivePage(ed.TabPISCOFINS);
    ui::TDBEdit& proximo = *ed.DBEdit29;
    Passa(ed, *ed.DBEdit31, proximo);  // rate 0: the value stays
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_PIS_NFE").AsFloat(), 5);
    Muda(*ed.DBEdit32, item, core::Variant(1.65), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_PIS_NFE").AsFloat(), 16.5);
    Muda(*ed.DBEdit35, item, core::Variant(7.6), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_COFINS_NFE").AsFloat(), 76);
    Muda(*ed.DBEdit31, item, core::Variant(0.0), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_PIS_NFE").AsFloat(), 0);
    Muda(*ed.DBEdit35, item, core::Variant(0.0), proximo);
    EXPECT_DOUBLE_EQ(item.FieldByName("VALOR_COFINS_NFE").AsFloat(), 0);
  });

  fx->Exec("UPDATE KORVA_VEN.ITEM_SAIDA_PRODUTO SET SITUACAO_TRIBUTARIA_PIS = '06'");
  EditaReal([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ed.PageControl3->SetActivePage(ed.TabPISCOFINS);
    EXPECT_TRUE(ed.edtNaturezaReceita->Enabled());
    host->Expect("F_PesquisaGlobal5", [&](ui::TForm& d) {
      auto& p = static_cast<nf::TF_PesquisaGlobal5&>(d);
      EXPECT_EQ(p.Query.SQL.Text().find("'06'"), std::string::npos);
      Textos codigos;
      for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) codigos.push_back(p.Query.FieldByName("Código").AsString());
      EXPECT_EQ(codigos, (Textos{"101", "102"}));
      EXPECT_TRUE(p.Query.Locate("Código", core::Variant("102")));
      return ui::mrOk;
    });
    uint16_t f3 = nf::notas::kF3;
    ed.edtNaturezaReceita->OnKeyDown(ed.edtNaturezaReceita, f3, 0);
    EXPECT_EQ(item.FieldByName("CODIGO_NATUREZA_RECEITA").AsString(), "102");
    EXPECT_EQ(item.FieldByName("ID_NATUREZA_RECEITA_PIS_COFINS").AsInteger(), 2);
    EXPECT_EQ(item.FieldByName("DESCRICAO_NATUREZA_RECEITA_PC").AsString(), "Carnes suínas");
    EXPECT_EQ(fx->Scalar("SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0").AsString(), "06");

    Muda(*ed.edtNaturezaReceita, item, core::Variant("201"), *ed.DBEdit29);
    for (const char* c : {"CODIGO_NATUREZA_RECEITA", "ID_NATUREZA_RECEITA_PIS_COFINS", "DESCRICAO_NATUREZA_RECEITA_PC"})
      EXPECT_TRUE(item.FieldByName(c).IsNull()) << c;
  });
}

}  // namespace
}  // namespace notastest
