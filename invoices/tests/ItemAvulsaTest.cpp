// The manual item editor driven from the browser and the header editor's
// manual tab, as the module installs it: its show by kind, the nature check
// on every exit, the situation rules (transfer, complementary invoice, ST),
// the PIS situation, the monophasic part for a service item, the relief and
// ST exits, and the save through the header's checks.
#include <typeinfo>

#include <gtest/gtest.h>

#include "forms/PesquisaGlobal.h"
#include "invoices/NotasFiscaisAvulsasItensDetalhe.h"
#include "invoices/NotasFiscaisDetalhe.h"
#include "invoices/Registro.h"
#include "invoices/Vizinhos.h"
#include "invoices/tests/NotasFiscaisFixture.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/Database.h"
#include "runtime/Library.h"
#include "runtime/Lifecycle.h"
#include "testkit/Raised.h"

namespace notastest {
namespace {

using nf::notas::TF_NotasFiscaisAvulsasItensDetalhe;
using nf::notas::TF_NotasFiscaisDetalhe;
using testkit::UiDriver;
using Textos = std::vector<std::string>;
using Editor = TF_NotasFiscaisAvulsasItensDetalhe;

class ItemAvulsaTest : public NotasTest {
protected:
  std::vector<std::string> Schemas() const override {
    auto s = SchemasNotas();
    s.insert(s.end() - 1, {"KORVA_PEC", "KORVA_VEN_TRANSFERENCIA_CANCELAMENTO", "KORVA_VEN_VALORES_NOTA",
                           "KORVA_VEN_VALORES_NOTA_ITENS", "KORVA_VEN_VALORES_NOTA_ITENS_FATURAMENTO",
                           "KORVA_VEN_VALORES_NOTA_ITENS_SERVICO", "KORVA_VEN_VALORES_NOTA_ITENS_DEVOLUCAO"});
    s.push_back("KORVA_VEN_VALORES_NOTA_ITENS_VISOES");
    return s;
  }

  void SetUp() override {
    NotasTest::SetUp();
    nf::InstalaPesquisas();
    nf::notas::SetCriadorEditorNota(nf::notas::CriaNotasFiscaisDetalhe);
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::avulsa, nf::notas::CriaNotasFiscaisAvulsasItensDetalhe);
    fx->Seed("KORVA.CONFIG_KORVA", {{{"ATIVA_LOG_AUDITORIA", 1}, {"TABELA_PAUTA", 7}, {"MOEDA_NACIONAL", 1}}});
    fx->Seed("KORVA_MAT.ESTADO", {{{"UF", "SP"}, {"NOME", "São Paulo"}, {"CODIGO_REGIAO_UF", 3}},
                                  {{"UF", "RJ"}, {"NOME", "Rio de Janeiro"}, {"CODIGO_REGIAO_UF", 3}},
                                  {{"UF", "EX"}, {"NOME", "Exterior"}, {"CODIGO_REGIAO_UF", 9}}});
    fx->Seed("KORVA_VEN.ENTIDADE", {{{"ID_ENTIDADE", 1}, {"NOME", "Supermercado Bom Preço Ltda"},
                                     {"TIPO_ENTIDADE", "J"}, {"UF", "SP"}, {"RG_INSCRICAO", "123"},
                                     {"SIMPLES_NACIONAL", 0}}});
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 1");
    fx->Seed("KORVA_MAT.NATUREZA_OPERACAO",
             {{{"CODIGO_NATUREZA_OPERACAO", "5101"}, {"NOME", "Venda"}, {"OPERACAO", "S"}, {"TIPO_NATUREZA", "DE"}},
              {{"CODIGO_NATUREZA_OPERACAO", "6101"}, {"NOME", "Venda fora do estado"}, {"OPERACAO", "S"},
               {"TIPO_NATUREZA", "FE"}},
              {{"CODIGO_NATUREZA_OPERACAO", "7101"}, {"NOME", "Exportação"}, {"OPERACAO", "S"},
               {"TIPO_NATUREZA", "EI"}},
              {{"CODIGO_NATUREZA_OPERACAO", "1202"}, {"NOME", "Devolução de venda"}, {"OPERACAO", "E"},
               {"TIPO_NATUREZA", "DE"}}});
    fx->Seed("KORVA_FIS.CLASSIFICACAO_FISCAL", {{{"ID_CLASSIFICACAO_FISCAL", 1}, {"CODIGO_NCM", "0201.30.00"}},
                                                {{"ID_CLASSIFICACAO_FISCAL", 2}, {"CODIGO_NCM", "0201.30.01"}}});
    fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 501}, {"DESCRICAO", "Alcatra"}, {"UNIDADE", "KG"}}});
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 10}, {"CODIGO_PRODUTO", 110}, {"DESCRICAO", "Alcatra"},
                                    {"SEQUENCIAL_GRUPO_ICMS", 5}, {"CODIGO_MATERIAL", 501}, {"UNIDADE", "KG"},
                                    {"QUANTIDADE_CAIXA", 1}}});
    // categories: 1 ordinary, 2 complementary, 3 an ICMS transfer
    fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO",
             {{{"ID_CATEGORIA_PEDIDO", 1}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1}, {"NOTA_COMPLEMENTO", 0}},
              {{"ID_CATEGORIA_PEDIDO", 2}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 2}, {"NOTA_COMPLEMENTO", 1}},
              {{"ID_CATEGORIA_PEDIDO", 3}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 3}, {"NOTA_TRANSFERENCIA_ICMS", 1}}});
    struct Situacao {
      const char* codigo;
      int tipo, diferimento, reducao, st, monofasica;
    };
    const Situacao situacoes[] = {
        {"000", 1, 0, 0, 0, 0}, {"020", 1, 0, 1, 0, 0}, {"010", 1, 0, 0, 1, 0}, {"040", 2, 0, 0, 0, 0},
        {"030", 2, 0, 0, 1, 0}, {"090", 2, 0, 0, 0, 0}, {"002", 1, 0, 0, 0, 1}, {"015", 1, 0, 0, 1, 1},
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
              {{"CODIGO_SITUACAO_PIS_COFINS", "02"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 2},
               {"DESCRICAO", "Alíquota diferenciada"}}});
    fx->Seed("KORVA_FIS.OPERACAO_ST_DIEF", {{{"CODIGO", "1"}, {"OPERACAO", "S"}, {"DESCRICAO", "Retenção"}},
                                            {{"CODIGO", "2"}, {"OPERACAO", "S"}, {"DESCRICAO", "Isenta"}}});
    fx->ClearLog();
  }

  void TearDown() override {
    nf::notas::SetCriadorEditorNota(nullptr);
    nf::notas::SetCriadorEditorItens(nf::notas::EditorItens::avulsa, nullptr);
    NotasTest::TearDown();
  }

  // A manual invoice 1 of category `categoria` to customer 3001 (SP).
  void SeedNotaAvulsa(int categoria = 1) {
    SeedNota(1, {{"ORIGEM", "M"}, {"UF", "SP"}, {"SEQUENCIAL_CATEGORIA_PEDIDO", categoria}, {"TOTAL_PRODUTOS", 1000}});
  }

  // A product item of invoice 1: 10 kg at 100, CFOP 5101, situation 000 at
  // 12 % over 1000, PIS 01.
  void SeedItem(testkit::Row extra = {}) {
    fx->Seed("KORVA_MAT.ITEM_NOTA_SERVICO", {Com({{"ID_ITEM_NOTA_SERVICO", 5},
                                                   {"SEQUENCIAL_ITEM_NOTA_SERVICO", 5},
                                                   {"SEQUENCIAL_NOTA_SAIDA", 1},
                                                   {"TIPO", "P"},
                                                   {"CODIGO_PRODUTO", 110},
                                                   {"SEQUENCIAL_PRODUTO", 10},
                                                   {"CODIGO_MATERIAL", 501},
                                                   {"DESCRICAO", "Alcatra em peças"},
                                                   {"CODIGO_UNIDADE_MEDIDA", "KG"},
                                                   {"QUANTIDADE", 10},
                                                   {"PESO", 10},
                                                   {"VALOR_UNITARIO", 100},
                                                   {"VALOR_TOTAL", 1000},
                                                   {"CODIGO_NATUREZA_OPERACAO", "5101"},
                                                   {"CODIGO_NCM", "02013000"},
                                                   {"CODIGO_SITUACAO_TRIBUTARIA", "000"},
                                                   {"MODALIDADE_ICMS", 3},
                                                   {"BASE_CALCULO_ICMS", 1000},
                                                   {"ALIQUOTA_ICMS_NFE", 12},
                                                   {"VALOR_ICMS_NFE", 120},
                                                   {"REDUCAO_BASE_ICMS", 0},
                                                   {"ICMS_DIFERIDO", 0},
                                                   {"BASE_CALCULO_ICMS_ST", 0},
                                                   {"ALIQUOTA_ICMS_ST", 0},
                                                   {"REDUCAO_BASE_ICMS_ST", 0},
                                                   {"VALOR_ICMS_ST", 0},
                                                   {"SITUACAO_TRIBUTARIA_PIS", "01"},
                                                   {"SITUACAO_TRIBUTARIA_COFINS", "01"},
                                                   {"ALIQUOTA_PERCENTUAL_PIS", 1.65},
                                                   {"BASE_CALCULO_PIS", 1000},
                                                   {"VALOR_PIS_NFE", 16.5},
                                                   {"INSS", 0},
                                                   {"IRRF", 0},
                                                   {"ISS", 0}},
                                                  extra)});
  }

  // The browser on invoice 1, "&Altera", the manual tab's "&Modifica" and
  // `passo` in the item editor; pending changes are dropped unless saved.
  void Edita(std::function<void(Editor&, db::TQuery&, TF_NotasFiscaisDetalhe&)> passo) {
    auto& f = Abre();
    Lista(f, "G");
    f.MainTable.First();
    host->Expect("F_NotasFiscaisDetalhe", [this, passo](ui::TForm& e) {
      auto& cabecalho = static_cast<TF_NotasFiscaisDetalhe&>(e);
      cabecalho.PageControl1->SetActivePage(cabecalho.tbItensAvulsa);
      host->Expect("F_NotasFiscaisAvulsasItensDetalhe", [&cabecalho, passo](ui::TForm& t) {
        db::TQuery& item = cabecalho.Q_Item_Servico;
        passo(dynamic_cast<Editor&>(t), item, cabecalho);
        if (nf::notas::Editando(item)) item.Cancel();
        return ui::mrCancel;
      });
      EXPECT_TRUE(UiDriver::Click(*cabecalho.b_modifica_item));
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

  static double N(db::TQuery& item, const char* c) { return item.FieldByName(c).AsFloat(); }

  core::Variant Item(const std::string& coluna) {
    return fx->Scalar("SELECT " + coluna + " FROM KORVA_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 5");
  }
};

// --- show ---------------------------------------------------------------------------------------------

// The module's registration installs the editor for the manual tab. Each
// kind shows its own code under its own caption; the commercial data and
// the IPI never open, "Novo" is hidden, the DIEF list follows the stored
// nature and ST value, and the monophasic panel stays closed (narrow form).
TEST_F(ItemAvulsaTest, RegistrationAndTheKindsShowTheirCodeAndCaption) {
  struct Caso {
    const char* tipo;
    testkit::Row extra;
    const char* legenda;
    const char* campo;
    const char* codigo;
  } casos[] = {
      {"P", {}, "Produto", "CODIGO_PRODUTO", "110"},
      {"S", {{"TIPO", "S"}}, "Serviço", "CODIGO_MATERIAL", "501"},
      {"M", {{"TIPO", "S"}, {"ID_ESPECIE_GADO", 3}}, "Matéria - Prima", "ID_ESPECIE_GADO", "3"},
  };
  SeedNotaAvulsa();
  nf::notas::RegistraNotasFiscais();
  core::ScopeGuard desinstala([] { nf::SetCriadorNotasFiscais(nullptr); });
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    fx->Exec("DELETE FROM KORVA_MAT.ITEM_NOTA_SERVICO");
    SeedItem(c.extra);
    Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
      EXPECT_EQ(typeid(ed), typeid(Editor));
      EXPECT_EQ(ed.Caption(), "Detalhes Item Saída - Serviços");
      EXPECT_FALSE(ed.B_Novo->Visible());
      EXPECT_EQ(item.FieldByName("TIPO").AsString(), c.tipo);
      EXPECT_EQ(ed.lblCodigo->Caption(), c.legenda);
      EXPECT_EQ(ed.DBEdit1->DataField(), c.campo);
      EXPECT_EQ(ed.DBEdit1->Text(), c.codigo);
      EXPECT_EQ(ed.rgTipo->ItemIndex(), c.tipo[0] == 'P' ? 0 : c.tipo[0] == 'S' ? 1 : 2);
      for (ui::TControl* w : std::initializer_list<ui::TControl*>{
               ed.rgTipo, ed.DBEdit1, ed.DBMemo1, ed.DBEdit2, ed.b_unidade, ed.DBEdit3, ed.DBEdit4, ed.DBEdit10,
               ed.DBEdit11, ed.DBEdit12, ed.b_produto, ed.DBEdit48, ed.SpeedButton4, ed.DBEdit37, ed.DBEdit38,
               ed.DBEdit39})
        EXPECT_FALSE(w->Enabled()) << w->Name;
      for (ui::TControl* w : {ed.DBEdit5, ed.DBEdit7, ed.DBEdit47, ed.DBEditINSS, ed.DBEditIRRF, ed.DBEditISS})
        EXPECT_TRUE(w->Enabled()) << w->Name;
      EXPECT_EQ(ed.DBMemo1->MaxLength, 1400);
      EXPECT_EQ(ed.DBEdit7->MaxLength, 8);
      EXPECT_EQ(ed.PageControl3->ActivePage(), ed.TabICMS);
      EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "2 - Isenta"}));
      EXPECT_FALSE(ed.Pn_TributacaoMonofasica->Visible());
      EXPECT_EQ(ed.Width, 666);
      EXPECT_EQ(ed.DBText15->Width, 439);
      EXPECT_FALSE(ed.TabDIFAL->TabVisible);
    });
  }
}

// --- operation nature ----------------------------------------------------------------------------------

// Every exit checks the nature, also an unchanged one, and refreshes the
// DIEF list (with the ST value alone) and the DIFAL page, refused or not;
// with CFOP checking the states decide the nature type; without it any
// outgoing nature passes.
TEST_F(ItemAvulsaTest, NatureExitChecksEveryTimeAgainstTheStates) {
  SeedNotaAvulsa();
  SeedItem({{"CODIGO_SITUACAO_TRIBUTARIA", "010"}, {"VALOR_ICMS_ST", 7.5}, {"OPERACAO_ST_DIEF", "1"}});
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe& cabecalho) {
    ui::TWinControl& proximo = *ed.DBEdit7;
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "1 - Retenção"}));
    // the header's notice of a changed ST value rebuilds the list
    item.FieldByName("VALOR_ICMS_ST").SetAsFloat(0);
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "2 - Isenta"}));
    item.FieldByName("VALOR_ICMS_ST").SetAsFloat(7.5);
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "1 - Retenção"}));
    // unchanged: checked, named, listed again
    item.FieldByName("DESCRICAO_NATUREZA_OPERACAO").Clear();
    ed.qryDief.Close();
    ed.TabDIFAL->TabVisible = true;
    fx->ClearLog();
    Muda(*ed.DBEdit5, item, core::Variant("5101"), proximo);
    EXPECT_EQ(item.FieldByName("DESCRICAO_NATUREZA_OPERACAO").AsString(), "Venda");
    EXPECT_EQ(ListaDief(ed), (Textos{"NULL", "1 - Retenção"}));
    EXPECT_FALSE(ed.TabDIFAL->TabVisible);
    bool tag = false;
    for (const auto& s : fx->StatementLog()) tag = tag || s.sql.rfind("SELECT /*PRG #6752*/ OPERACAO", 0) == 0;
    EXPECT_TRUE(tag);

    struct Caso {
      int valida;
      const char* ufCliente;
      const char* cfop;
      const char* recusa;  // nullptr: accepted
    } casos[] = {
        {1, "SP", "6101", "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!"},
        {1, "SP", "5101", nullptr},
        {1, "EX", "5101", "Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !"},
        {1, "EX", "7101", nullptr},
        {1, "RJ", "5101", "Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!"},
        {1, "RJ", "6101", nullptr},
        {0, "RJ", "5101", nullptr},
        {0, "SP", "1202", "Natureza de Operação inexistente !"},
    };
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(c.ufCliente) + " " + c.cfop);
      cabecalho.valida_cfop = c.valida;
      fx->Exec(std::string("UPDATE KORVA_MAT.NOTA_SAIDA SET UF = '") + c.ufCliente + "'");
      ed.TabDIFAL->TabVisible = false;
      if (c.recusa) dialogs->Expect(c.recusa, ui::TMsgDlgType::mtError);
      Muda(*ed.DBEdit5, item, core::Variant(c.cfop), proximo);
      EXPECT_EQ(ed.DBEdit5->Focused(), c.recusa != nullptr);
      // the DIFAL page follows the CFOP even after a refusal
      EXPECT_EQ(ed.TabDIFAL->TabVisible, c.cfop[0] == '6' || c.cfop[0] == '7');
      if (c.recusa) {  // the user corrects it
        cabecalho.valida_cfop = 0;
        item.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsString("5101");
        UiDriver::Focus(proximo);
      }
    }
  });
}

// --- situations ------------------------------------------------------------------------------------

// On an ICMS-transfer invoice a new situation zeroes the rate and value and
// an untaxed one keeps them zero; "090" leaves base, rate and value open.
TEST_F(ItemAvulsaTest, TransferInvoiceSituations) {
  SeedNotaAvulsa(3);
  SeedItem();
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe& cabecalho) {
    ASSERT_EQ(cabecalho.NFE_transferencia_icms, 1);
    ui::TWinControl& proximo = *ed.DBEdit5;
    Muda(*ed.DBEdit47, item, core::Variant("040"), proximo);
    EXPECT_DOUBLE_EQ(N(item, "ALIQUOTA_ICMS_NFE"), 0);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_ICMS_NFE"), 0);
    EXPECT_FALSE(ed.DBEdit21->Enabled());
    EXPECT_EQ(ed.DBEdit21->Color, nf::notas::kClInactiveBorder);
    EXPECT_FALSE(ed.DBEdit19->Enabled());
    // "090": editable base, rate and value; typed values stay through the change
    item.FieldByName("ALIQUOTA_ICMS_NFE").SetAsFloat(4);
    Muda(*ed.DBEdit47, item, core::Variant("090"), proximo);
    EXPECT_DOUBLE_EQ(N(item, "ALIQUOTA_ICMS_NFE"), 0);  // step 3 of the change
    for (ui::TDBEdit* e : {ed.DBEdit19, ed.DBEdit21, ed.DBEdit20}) {
      EXPECT_TRUE(e->Enabled()) << e->Name;
      EXPECT_EQ(e->Color, ui::clWindow) << e->Name;
    }
    Muda(*ed.DBEdit21, item, core::Variant(7.0), proximo);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_ICMS_NFE"), 70);
  });
}

// A complementary invoice's item gets an editable base whatever its
// situation, its value only when taxed; without ST the ST columns are
// zeroed, ST on an untaxed situation keeps the ST base.
TEST_F(ItemAvulsaTest, ComplementaryInvoiceAndStSituations) {
  SeedNotaAvulsa(2);
  SeedItem({{"BASE_CALCULO_ICMS_ST", 900}, {"ALIQUOTA_ICMS_ST", 18}, {"VALOR_ICMS_ST", 42}});
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ui::TWinControl& proximo = *ed.DBEdit5;
    // on show, situation 000 has no ST
    EXPECT_DOUBLE_EQ(N(item, "BASE_CALCULO_ICMS_ST"), 0);
    EXPECT_TRUE(ed.DBEdit19->Enabled());
    EXPECT_TRUE(ed.DBEdit20->Enabled());
    EXPECT_TRUE(ed.cxDBRadioGroup2->Enabled());
    item.FieldByName("BASE_CALCULO_ICMS_ST").SetAsFloat(900);
    item.FieldByName("ALIQUOTA_ICMS_ST").SetAsFloat(18);
    Muda(*ed.DBEdit47, item, core::Variant("030"), proximo);  // ST, untaxed
    EXPECT_TRUE(ed.DBEdit19->Enabled());
    EXPECT_FALSE(ed.DBEdit20->Enabled());
    EXPECT_EQ(ed.DBEdit20->Color, ui::clBtnFace);
    EXPECT_DOUBLE_EQ(N(item, "BASE_CALCULO_ICMS_ST"), 900);
    EXPECT_DOUBLE_EQ(N(item, "ALIQUOTA_ICMS_ST"), 0);
    EXPECT_FALSE(ed.DBEdit22->Enabled());
    EXPECT_EQ(item.FieldByName("MODALIDADE_ICMS_ST").AsInteger(), 3);
    Muda(*ed.DBEdit47, item, core::Variant("010"), proximo);  // ST, taxed: all open
    for (ui::TDBEdit* e : {ed.DBEdit22, ed.DBEdit41, ed.DBEdit23}) EXPECT_TRUE(e->Enabled()) << e->Name;
    EXPECT_FALSE(ed.DBEdit42->Enabled());  // no reduced base
    Muda(*ed.DBEdit47, item, core::Variant("000"), proximo);  // no ST
    EXPECT_DOUBLE_EQ(N(item, "BASE_CALCULO_ICMS_ST"), 0);
  });
}

// PIS 01 to 02: both rates and values zeroed and locked, 02 copied into
// COFINS; leaving the field again with 02 runs nothing, and the remembered
// code is the one the field was entered with.
TEST_F(ItemAvulsaTest, PisSituationCopiesIntoCofinsAndRunsOnlyOnAChange) {
  SeedNotaAvulsa();
  SeedItem();
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ed.PageControl3->SetActivePage(ed.TabPISCOFINS);
    EXPECT_TRUE(ed.DBEdit32->Enabled());
    // the shared PIS rule: a base of 0 leaves a value of 0
    Muda(*ed.DBEdit31, item, core::Variant(0.0), *ed.DBEdit32);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_PIS_NFE"), 0);
    Muda(*ed.DBEdit31, item, core::Variant(1000.0), *ed.DBEdit32);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_PIS_NFE"), 16.5);
    Muda(*ed.DBEdit29, item, core::Variant("02"), *ed.DBEdit31);
    EXPECT_EQ(item.FieldByName("SITUACAO_TRIBUTARIA_COFINS").AsString(), "02");
    EXPECT_EQ(item.FieldByName("DESCRICAO_SITUACAO_PIS").AsString(), "Alíquota diferenciada");
    EXPECT_DOUBLE_EQ(N(item, "ALIQUOTA_PERCENTUAL_PIS"), 0);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_PIS_NFE"), 0);
    for (ui::TDBEdit* e : {ed.DBEdit32, ed.DBEdit35}) {
      EXPECT_FALSE(e->Enabled()) << e->Name;
      EXPECT_EQ(e->Color, ui::clBtnFace) << e->Name;
    }
    EXPECT_TRUE(ed.DBEdit31->Focused());
    item.FieldByName("SITUACAO_TRIBUTARIA_COFINS").SetAsString("99");
    item.FieldByName("VALOR_PIS_NFE").SetAsFloat(3);
    fx->ClearLog();
    Muda(*ed.DBEdit29, item, core::Variant("02"), *ed.DBEdit31);
    EXPECT_EQ(item.FieldByName("SITUACAO_TRIBUTARIA_COFINS").AsString(), "99");
    EXPECT_DOUBLE_EQ(N(item, "VALOR_PIS_NFE"), 3);
    EXPECT_TRUE(fx->StatementLog().empty());
  });
}

// An unknown ICMS code is refused with the focus back and nothing zeroed;
// leaving the field unchanged runs nothing; a reducing situation opens the
// reduction, and a change runs the relief.
TEST_F(ItemAvulsaTest, IcmsSituationRefusesAnUnknownCodeBeforeZeroing) {
  SeedNotaAvulsa();
  SeedItem({{"BASE_CALCULO_ICMS_ST", 900}});
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ui::TWinControl& proximo = *ed.DBEdit5;
    item.FieldByName("ALIQUOTA_ICMS_NFE").SetAsFloat(18);
    item.FieldByName("BASE_CALCULO_ICMS_ST").SetAsFloat(900);
    dialogs->Expect("É necessário informar a situação tributária do ICMS!", ui::TMsgDlgType::mtError);
    Muda(*ed.DBEdit47, item, core::Variant("0X0"), proximo);
    EXPECT_TRUE(ed.DBEdit47->Focused());
    EXPECT_DOUBLE_EQ(N(item, "ALIQUOTA_ICMS_NFE"), 18);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_ICMS_NFE"), 120);
    EXPECT_DOUBLE_EQ(N(item, "BASE_CALCULO_ICMS_ST"), 900);
    EXPECT_EQ(item.FieldByName("DESCRICAO_SITUACAO_TRIBUTARIA").AsString(), "Situação 000");
    // back to the stored code: nothing runs after the lock
    item.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetAsString("000");
    fx->ClearLog();
    UiDriver::Focus(proximo);
    EXPECT_TRUE(fx->StatementLog().empty());
    Muda(*ed.DBEdit47, item, core::Variant("020"), proximo);
    EXPECT_TRUE(ed.DBEdit30->Enabled());
    EXPECT_EQ(ed.DBEdit30->Color, ui::clWindow);
    EXPECT_DOUBLE_EQ(N(item, "ALIQUOTA_ICMS_NFE"), 18);
  });
}

// A service item opened under a monophasic situation and changed to "015"
// keeps its monophasic amounts at 0 and its base as opened, and its relief
// fields open; its rate exit computes the ICMS value only.
TEST_F(ItemAvulsaTest, ServiceItemChangedToAMonophasicSituationKeepsZeroAmounts) {
  SeedNotaAvulsa();
  fx->Exec("UPDATE KORVA_VEN.PRODUTO SET TRIBUTACAO_MONOFASICA = 1");
  SeedItem({{"TIPO", "S"}, {"CODIGO_SITUACAO_TRIBUTARIA", "002"}, {"QBCMONORETEN", 5}, {"VICMSMONOOP", 9}});
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ui::TWinControl& proximo = *ed.DBEdit5;
    EXPECT_FALSE(ed.Pn_TributacaoMonofasica->Visible());
    item.FieldByName("BASE_CALCULO_ICMS").SetAsFloat(1234);
    Muda(*ed.DBEdit47, item, core::Variant("015"), proximo);
    EXPECT_DOUBLE_EQ(N(item, "BASE_CALCULO_ICMS"), 1000);
    for (const char* c : {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "VICMSMONOOP"})
      EXPECT_DOUBLE_EQ(N(item, c), 0) << c;
    EXPECT_EQ(item.FieldByName("MOTREDADREM").AsInteger(), 9);
    EXPECT_TRUE(ed.edtAliquotaDesoneracao->Enabled());
    EXPECT_FALSE(ed.BEdt_adRemICMSReten->Enabled());
    EXPECT_EQ(ed.Label30->Caption(), "Valor ad rem");
    Muda(*ed.DBEdit21, item, core::Variant(10.0), proximo);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_ICMS_NFE"), 100);
  });
}

// A product with the monophasic taxation opens wide with the panel; a
// change from "002" to "015" loads the group's rates, the reduced ad rem
// rate and the retention rate rounded to 4 decimals, the reduction into
// REDUCAO_BASE_ICMS; the rate exit then goes monophasic.
TEST_F(ItemAvulsaTest, ProductChangedTo15TakesTheGroupsRatesAtFourDecimals) {
  SeedNotaAvulsa();
  fx->Exec("UPDATE KORVA_VEN.PRODUTO SET TRIBUTACAO_MONOFASICA = 1");
  fx->Seed("KORVA_VEN.ITEM_GRUPO_ICMS", {{{"SEQUENCIAL_ITEM_GRUPO_ICMS", 1},
                                          {"SEQUENCIAL_GRUPO_ICMS", 5},
                                          {"SEQUENCIAL_CATEGORIA_PEDIDO", 1},
                                          {"DESTINO", 3},
                                          {"CODIGO_SITUACAO_TRIBUTARIA", "015"},
                                          {"ALIQUOTA", 1.23456},
                                          {"REDUCAO", 10},
                                          {"ALIQUOTA_DESTINO", 0.5}}});
  SeedItem({{"CODIGO_SITUACAO_TRIBUTARIA", "002"}});
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ui::TWinControl& proximo = *ed.DBEdit5;
    EXPECT_TRUE(ed.Pn_TributacaoMonofasica->Visible());
    EXPECT_EQ(ed.Width, 785);
    EXPECT_EQ(ed.DBText15->Width, 193);
    Muda(*ed.DBEdit47, item, core::Variant("015"), proximo);
    EXPECT_DOUBLE_EQ(N(item, "ALIQUOTA_ICMS_NFE"), 1.1111);  // 1,111104
    EXPECT_DOUBLE_EQ(N(item, "ADREMICMSRETEN"), 0.6173);     // 0,61728
    EXPECT_DOUBLE_EQ(N(item, "REDUCAO_BASE_ICMS"), 10);
    EXPECT_EQ(ed.Label30->Caption(), "Valor ad rem");
    // the rate exit computes the monophasic amounts, not rate x base / 100
    item.FieldByName("VALOR_ICMS_NFE").SetAsFloat(-1);
    Muda(*ed.DBEdit21, item, core::Variant(2.0), proximo);
    // (the base is the quantity, 10 kg, and the value the ad rem rate times it)
    EXPECT_DOUBLE_EQ(N(item, "BASE_CALCULO_ICMS"), 10);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_ICMS_NFE"), 20);
  });
}

// --- ICMS, ST and relief exits -----------------------------------------------------------------------

// The ST exits compute (base - reduction) x rate - ICMS unrounded, leave a
// rate of 0 alone; the reduction exit recomputes no ICMS; a relief rate of
// 100 is refused; the group's resolution and the company's benefit give the
// relief by the reduced base on the reduction's exit.
TEST_F(ItemAvulsaTest, StReductionAndReliefExits) {
  SeedNotaAvulsa();
  fx->Exec("UPDATE KORVA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1");
  fx->Seed("KORVA_FIS.EMPRESA_BENEFICIO_ICMS",
           {{{"CODIGO_BENEFICIO", 1}, {"CODIGO_EMPRESA", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "020"}}});
  SeedItem({{"CODIGO_SITUACAO_TRIBUTARIA", "020"}, {"POSSUI_RESOLUCAO_ICMS_SEFAZ", 1}, {"ALIQUOTA_DESONERACAO", 18}});
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe&) {
    ui::TWinControl& proximo = *ed.DBEdit5;
    ed.PageControl3->SetActivePage(ed.TabICMSST);
    for (ui::TDBEdit* e : {ed.DBEdit22, ed.DBEdit41, ed.DBEdit42}) e->SetEnabled(true);
    item.FieldByName("BASE_CALCULO_ICMS_ST").SetAsFloat(1500);
    Muda(*ed.DBEdit42, item, core::Variant(10.0), proximo);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_ICMS_ST"), 0);  // rate 0: unchanged
    Muda(*ed.DBEdit41, item, core::Variant(18.0), proximo);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_ICMS_ST"), 1350 * 0.18 - 120);
    Muda(*ed.DBEdit42, item, core::Variant(100.0), proximo);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_ICMS_ST"), -120);

    ed.PageControl3->SetActivePage(ed.TabICMS);
    ASSERT_TRUE(ed.DBEdit30->Enabled());
    Muda(*ed.DBEdit30, item, core::Variant(50.0), proximo);
    EXPECT_DOUBLE_EQ(N(item, "VALOR_ICMS_NFE"), 120);  // no ICMS recomputed
    EXPECT_NEAR(N(item, "VALOR_DESONERACAO"), 1000 * (1 - 0.18 * 0.5) / 0.82 - 1000, 1e-9);
    EXPECT_EQ(item.FieldByName("MOTIVO_DESONERACAO_ICMS").AsInteger(), 9);

    dialogs->Expect("A alíquota de desoneração deve ser menor que 100%!", ui::TMsgDlgType::mtError);
    Muda(*ed.edtAliquotaDesoneracao, item, core::Variant(100.0), proximo);
    EXPECT_TRUE(ed.edtAliquotaDesoneracao->Focused());
    EXPECT_NEAR(N(item, "VALOR_DESONERACAO"), 109.756, 1e-3);
  });
}

// --- save -----------------------------------------------------------------------------------------

// "&Grava" posts through the header's checks: a nature the states refuse
// puts the focus back on this editor's CFOP and saves nothing; a valid one
// saves the item with its NCM and other taxes.
TEST_F(ItemAvulsaTest, GravaRunsTheHeadersChecks) {
  SeedNotaAvulsa();
  SeedItem();
  Edita([&](Editor& ed, db::TQuery& item, TF_NotasFiscaisDetalhe& cabecalho) {
    item.FieldByName("CODIGO_NCM").SetAsString("02013001");
    item.FieldByName("ISS").SetAsFloat(5);
    UiDriver::Focus(*ed.DBEdit7);
    cabecalho.valida_cfop = 1;
    item.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsString("6101");
    dialogs->Expect("Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!",
                    ui::TMsgDlgType::mtError);
    EXPECT_EQ(testkit::Raised([&] { ed.Grava(); }), "Operation aborted");
    EXPECT_TRUE(ed.DBEdit5->Focused());
    EXPECT_EQ(Item("CODIGO_NCM").AsString(), "02013000");
    item.FieldByName("CODIGO_NATUREZA_OPERACAO").SetAsString("5101");
    EXPECT_TRUE(UiDriver::Click(*ed.B_Grava));
    EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
  });
  EXPECT_EQ(Item("CODIGO_NCM || '|' || ISS || '|' || SITUACAO_TRIBUTARIA_COFINS").AsString(), "02013001|5|01");
}

}  // namespace
}  // namespace notastest
