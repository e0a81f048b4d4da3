// Site configuration and lookups: statements as sent, Null and empty
// results, refused names, and the boxes and aborts of the permission checks.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "runtime/Library.h"
#include "runtime/tests/ModuleFixture.h"
#include "testkit/Raised.h"

using namespace nf;
using testkit::Row;

namespace {

// Exercises the module's lookups through an embedded database: configuration values, field values
// by key, sequences, the session's company and user, permissions and tax data. Most tests follow
// one path: seed the tables, call the lookup, then compare the result and often the logged
// statement with its binds. The company comes from a package variable set with SET_EMPRESA, so
// that call must precede any lookup that depends on it. Checks that show a box need the expected
// text registered with dialogs before the call.
class LookupTest : public nftest::ModuleTest {};

TEST_F(LookupTest, ConfigurationReadsTheColumnOrNullWithoutARow) {
  EXPECT_TRUE(RetornaConfiguracao("ativa_log_auditoria").IsNull());
  EXPECT_TRUE(RetornaConfiguracao("CODIGO_PAIS_EMPRESA").IsNull());
  fx->Seed("KORVA.CONFIG_KORVA", {Row{{"ATIVA_LOG_AUDITORIA", 0}, {"CODIGO_PAIS_EMPRESA", 5860}}});
  fx->ClearLog();
  EXPECT_EQ(RetornaConfiguracao("CODIGO_PAIS_EMPRESA").AsInteger(), 5860);
  EXPECT_EQ(fx->LoggedSql(), std::vector<std::string>{"SELECT CODIGO_PAIS_EMPRESA FROM KORVA.CONFIG_KORVA"});
  // The name has a valid form, so it passes the identifier check and the error comes from the
  // database. A missing row gives Null, a missing column raises.
  EXPECT_NE(testkit::Raised([] { RetornaConfiguracao("COLUNA_QUE_NAO_EXISTE"); }), "");
}

// A name may have one dot at most, and each part must start with a letter; digits, $ and # are
// accepted after that. So "A$B#1" passes, while "1ABC", "A.B.C" and "A." do not.
TEST_F(LookupTest, NamesThatAreNotIdentifiersNeverReachTheDatabase) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"CODIGO_PAIS_EMPRESA", true}, {"KORVA.CONFIG_KORVA", true}, {"A$B#1", true},
               {"1ABC", false},  {"A.B.C", false}, {"A B", false}, {"X FROM DUAL --", false},
               {"", false},      {"A.", false},    {".A", false},  {"NOME;DROP", false}};
  for (const auto& c : cases) EXPECT_EQ(IdentificadorValido(c.name), c.ok) << c.name;
  EXPECT_EQ(testkit::Raised([] { RetornaConfiguracao("1 FROM DUAL UNION SELECT SENHA"); }),
            "Nome inválido para o comando SQL: '1 FROM DUAL UNION SELECT SENHA'");
  // The key column is checked as well as the wanted one, because names are placed in the statement
  // as text and cannot be bound.
  EXPECT_EQ(testkit::Raised([] { RetornaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "X OR 1=1", "", 1); }),
            "Nome inválido para o comando SQL: 'X OR 1=1'");
  // Both refusals happened before a statement was sent.
  EXPECT_TRUE(fx->LoggedSql().empty());
}

TEST_F(LookupTest, FieldValueByKeyWithAndWithoutExtraCondition) {
  fx->Seed("KORVA_FIS.EMPRESA", {Row{{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Um"}, {"RAMO_ATIVIDADE", "FRIG"}},
                                 Row{{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "Dois"}, {"RAMO_ATIVIDADE", "COM"}}});
  EXPECT_EQ(RetornaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 1).AsString(),
            "Frigorífico Um");
  EXPECT_TRUE(RetornaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 9).IsNull());
  // Company 1 exists, but its line of business is FRIG, so the extra condition rules it out and
  // the result is Null, as for a missing key.
  EXPECT_TRUE(
      RetornaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "RAMO_ATIVIDADE = 'COM'", 1).IsNull());
  auto log = fx->StatementLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].sql, "SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1");
  ASSERT_EQ(log[0].binds.size(), 1u);
  // The integer key 1 is bound as the text "1"; the database converts it when it compares.
  EXPECT_EQ(log[0].binds[0].value.VarType(), core::varUString);
  EXPECT_EQ(log[0].binds[0].value.AsString(), "1");
  // The extra condition is appended as written, inside brackets, so that an OR in it cannot loosen
  // the key test before it.
  EXPECT_EQ(log[2].sql,
            "SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\nAND (RAMO_ATIVIDADE = 'COM')");
}

TEST_F(LookupTest, SequenceNextValueAndItsOneMessage) {
  fx->Exec("CREATE SEQUENCE KORVA.SEQ_TESTE START WITH 41");
  EXPECT_EQ(ProximoValorSequencia("  KORVA.SEQ_TESTE  "), 41);
  EXPECT_EQ(ProximoValorSequencia("KORVA.SEQ_TESTE"), 42);
  // The outer blanks of the first call are trimmed before the name enters the statement.
  EXPECT_EQ(fx->LoggedSql()[0], "SELECT KORVA.SEQ_TESTE.NEXTVAL SEQUENCIAL FROM DUAL");
  EXPECT_EQ(testkit::Raised([] { ProximoValorSequencia(" KORVA.SEQ_FALTA "); }),
            "Sequence KORVA.SEQ_FALTA não existe!");
  // A name with an inner blank is no identifier, yet it gets the same message as a missing
  // sequence, unlike the invalid-name text of the other lookups.
  EXPECT_EQ(testkit::Raised([] { ProximoValorSequencia(" SEQ UM "); }), "Sequence SEQ UM não existe!");
}

TEST_F(LookupTest, CompanyUserAndServerDate) {
  fx->Seed("KORVA_FIS.EMPRESA", {Row{{"CODIGO_EMPRESA", 3}, {"RAZAO_SOCIAL", "frigorífico três"}}});
  fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(3); END;");
  EXPECT_EQ(RetornaEmpresa().AsInteger(), 3);
  // The type is checked too, so that callers can compare the company as an integer.
  EXPECT_EQ(RetornaEmpresa().VarType(), core::varInteger);
  EXPECT_EQ(RetornaUsuario(), "KORVA");
  // Capitals must also cover the accented letters: "três" becomes "TRÊS".
  EXPECT_EQ(RetornaNomeEmpresa(3), "FRIGORÍFICO TRÊS");
  EXPECT_EQ(RetornaNomeEmpresa(4), "");
  // Clearing here lets the empty log below show that zero and negative codes are answered without
  // a query.
  fx->ClearLog();
  EXPECT_EQ(RetornaNomeEmpresa(0), "<Todas>");
  EXPECT_EQ(RetornaNomeEmpresa(-1), "<Todas>");
  EXPECT_TRUE(fx->LoggedSql().empty());
  EXPECT_DOUBLE_EQ(RetornaDataServidor(), core::Now());
}

TEST_F(LookupTest, LogoIsReturnedOnlyWhenItIsAPicture) {
  fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
  EXPECT_FALSE(RetornaLogotipoEmpresa().has_value());  // no row
  // The explicit length takes just the eight signature bytes. What follows is not picture data, so
  // the signature alone is enough to be accepted.
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "resto";
  fx->Seed("KORVA_FIS.EMPRESA", {Row{{"CODIGO_EMPRESA", 1}, {"LOGOTIPO", core::Variant::FromBytes(png)}},
                                 Row{{"CODIGO_EMPRESA", 2}, {"LOGOTIPO", core::Variant::FromBytes("lixo")}}});
  ASSERT_TRUE(RetornaLogotipoEmpresa().has_value());
  EXPECT_EQ(*RetornaLogotipoEmpresa(), png);
  fx->Exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;");
  // Company 2 has a stored logo, but its bytes start with no picture signature, so the result is
  // empty as it is without a row.
  EXPECT_FALSE(RetornaLogotipoEmpresa().has_value());
}

TEST_F(LookupTest, LineOfBusinessInstallationAndPackageMessage) {
  fx->Seed("KORVA_FIS.EMPRESA", {Row{{"CODIGO_EMPRESA", 1}, {"RAMO_ATIVIDADE", "FRIG"}}});
  fx->Seed("KORVA.PARAMETERS", {Row{{"NAME", "tramonta"}}, Row{{"NAME", "zeta"}}});
  EXPECT_EQ(RetornaRamoAtividade(1), "FRIG");
  EXPECT_EQ(RetornaRamoAtividade(2), "");
  EXPECT_EQ(RetornaNomeInstalacao(), "TRAMONTA");
  // The "ORA-20005: " prefix is cut and the ORA-06512 line after the break is dropped, which
  // leaves only the text raised by the package.
  EXPECT_EQ(TraduzMensagemPacote("ORA-20005: Pedido bloqueado\nORA-06512: at line 3"), "Pedido bloqueado");
  EXPECT_EQ(TraduzMensagemPacote(""), "");
  // No permission rows were seeded for this form, and the answer is still true.
  EXPECT_TRUE(VerificaPermissao("INSERT", "F_Qualquer"));
}

TEST_F(LookupTest, CteBillingRightRefusesWhenDeniedOrWithoutEmployee) {
  const std::string recusa =
      "O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" "
      "sub-aba \"CTe\". Por Favor Verifique!";
  // The box must be announced before the call that shows it; the comparison is by exact text.
  dialogs->Expect(recusa, ui::TMsgDlgType::mtWarning);
  EXPECT_EQ(testkit::Raised<core::EAbort>([] { VerificaPermissaoFaturarCTe(); }),
            "Operation aborted");  // no employee row
  // The employee is found by the session user, so USERNAME must match the fixture's KORVA.
  fx->Seed("KORVA_RH.FUNCIONARIO", {Row{{"USERNAME", "KORVA"}, {"CTE_PERMITIR_FATURAR", core::Variant::Null()}}});
  EXPECT_NO_THROW(VerificaPermissaoFaturarCTe());  // null counts as permitted
  fx->Exec("UPDATE KORVA_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 0");
  // The refusal is announced again because the denied call shows the box a second time.
  dialogs->Expect(recusa, ui::TMsgDlgType::mtWarning);
  EXPECT_EQ(testkit::Raised<core::EAbort>([] { VerificaPermissaoFaturarCTe(); }), "Operation aborted");
  fx->Exec("UPDATE KORVA_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 1");
  EXPECT_NO_THROW(VerificaPermissaoFaturarCTe());
}

// HOMOLOGADO is 0 in the only row and the first call still returns true, because the row's
// existence for that account and charge type is what counts. Type 8 has no row: the answer is
// false either way, and the flag decides only whether the box appears. The message pads the type
// to five digits, 8 becoming 00008.
TEST_F(LookupTest, BoletoHomologationWarnsOnlyWhenAsked) {
  fx->Seed("KORVA_FIN.HOMOLOGACAO_BOLETO",
           {Row{{"ID_HOMOLOGACAO_BOLETO", 1}, {"ID_ESPECIE_COBRANCA", 7}, {"SEQUENCIAL_CONTA_CORRENTE", 12},
                {"HOMOLOGADO", 0}}});
  EXPECT_TRUE(VerificaHomologacaoBoleto("001/1234-5", true, 12, 7));  // any row counts
  EXPECT_FALSE(VerificaHomologacaoBoleto("001/1234-5", false, 12, 8));
  dialogs->Expect(
      "ATENÇÃO: Não está homologada a impressão de boleto para a conta 001/1234-5, espécie de cobrança 00008  e "
      "não será possível a emissão do boleto, por favor, contacte o administrador do sistema!",
      ui::TMsgDlgType::mtWarning, ui::mrOk, ".:: Advertência ::.");
  EXPECT_FALSE(VerificaHomologacaoBoleto("001/1234-5", true, 12, 8));
}

TEST_F(LookupTest, IntegrationResourceMatchesApiByPartAndResourceExactly) {
  fx->Seed("KORVA_MAT.INTEGRACAO_API", {Row{{"ID_INTEGRACAO_API", 1}, {"NOME", "TramontaWebhooks"}, {"URL", "http://x"}},
                                        Row{{"ID_INTEGRACAO_API", 2}, {"NOME", "SemEndereco"}}});
  fx->Seed("KORVA_MAT.INTEGRACAO_RECURSO",
           {Row{{"ID_INTEGRACAO_RECURSO", 1}, {"ID_INTEGRACAO_API", 1}, {"NOME_RECURSO", "Reclassificacao"}},
            Row{{"ID_INTEGRACAO_RECURSO", 2}, {"ID_INTEGRACAO_API", 2}, {"NOME_RECURSO", "Reclassificacao"}}});
  // The API name matches by part and the resource only as a whole; neither comparison minds upper
  // or lower case.
  EXPECT_TRUE(ExisteRecursoIntegracao("TramontaWebhooks", "Reclassificacao"));
  EXPECT_TRUE(ExisteRecursoIntegracao("webhook", "RECLASSIFICACAO"));
  EXPECT_FALSE(ExisteRecursoIntegracao("TramontaWebhooks", "Reclass"));
  // The second API has the same resource, so its missing URL is what makes the answer false.
  EXPECT_FALSE(ExisteRecursoIntegracao("SemEndereco", "Reclassificacao"));
}

TEST_F(LookupTest, TaxLookups) {
  fx->Seed("KORVA_FIN.CLIENTE", {Row{{"CODIGO_CLIENTE", 1}, {"UF", "MT"}}, Row{{"CODIGO_CLIENTE", 2}, {"UF", " "}},
                                 Row{{"CODIGO_CLIENTE", 3}, {"UF", "XX"}}});
  fx->Seed("KORVA_MAT.ESTADO", {Row{{"UF", "MT"}, {"CODIGO_REGIAO_UF", 5}}});
  // Only client 1 leads to a region. A blank UF, a UF missing from ESTADO and a missing client all
  // give an empty text.
  EXPECT_EQ(RegiaoUfCliente(1), "5");
  EXPECT_EQ(RegiaoUfCliente(2), "");
  EXPECT_EQ(RegiaoUfCliente(3), "");
  EXPECT_EQ(RegiaoUfCliente(4), "");

  fx->Seed("KORVA_FIS.SITUACAO_TRIBUTARIA",
           {Row{{"CODIGO_SITUACAO_TRIBUTARIA", "202"}, {"TRIBUTACAO_MONOFASICA", 1}},
            Row{{"CODIGO_SITUACAO_TRIBUTARIA", "15"}, {"TRIBUTACAO_MONOFASICA", 1}},
            Row{{"CODIGO_SITUACAO_TRIBUTARIA", "100"}, {"TRIBUTACAO_MONOFASICA", 1}},
            Row{{"CODIGO_SITUACAO_TRIBUTARIA", "261"}, {"TRIBUTACAO_MONOFASICA", 0}}});
  struct Case {
    const char* codigo;
    bool monofasica;
  } cases[] = {{"202", true}, {"15", false}, {"100", false}, {"261", false}, {"999", false}};
  // The flag alone does not decide: 15 and 100 carry 1 and still give false, as do 261 with 0 and
  // 999 without a row.
  for (const auto& c : cases) EXPECT_EQ(SituacaoTributariaMonofasica(c.codigo), c.monofasica) << c.codigo;

  fx->Seed("KORVA_FIS.CLASSIFICACAO_FISCAL", {Row{{"ID_CLASSIFICACAO_FISCAL", 9}, {"UNIDADE_TRIBUTAVEL", "KG"}}});
  // Product 101 has neither classification nor flag, so it stands for the Null case beside the
  // missing product 555; both give 0.
  fx->Seed("KORVA_VEN.PRODUTO", {Row{{"SEQUENCIAL_PRODUTO", 100}, {"ID_CLASSIFICACAO_FISCAL", 9}, {"TRIBUTACAO_MONOFASICA", 1}},
                                 Row{{"SEQUENCIAL_PRODUTO", 101}}});
  EXPECT_EQ(UnidadeTributavelProduto(100), "KG");
  EXPECT_EQ(UnidadeTributavelProduto(101), "");
  EXPECT_EQ(ProdutoTributacaoMonofasica("S", 100), 1);
  EXPECT_EQ(ProdutoTributacaoMonofasica("S", 101), 0);
  EXPECT_EQ(ProdutoTributacaoMonofasica("S", 555), 0);
}

}  // namespace
