// The homologation check: what it records for an account in homologation,
// what it finds changed for a homologated one, that it touches only its own
// account's divergence rows, and the divergence report read back from PDF.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "boletos/RelDivergenciaHomologacao.h"
#include "boletos/ValidacaoHomologacaoBoleto.h"
#include "boletos/tests/BoletosFixture.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/report/Viewer.h"
#include "platform/report/tests/PdfProbe.h"
#include "platform/ui/Owned.h"
#include "runtime/TextHelpers.h"

using namespace nf::boletos;
using boletostest::Coluna;
using boletostest::TabelaTeste;
using db::TFieldType;
using testkit::Row;

namespace {

// Exact text of the box raised for an account still in homologation. Tests that reach that state
// queue it with dialogs->Expect before running the check.
const char* const kHomologacao = "ATENÇÃO! Conta Corrente em Homologação!";

// The boleto form as the check sees it: one printing row whose values are
// the column names unless set, and the two parameter queries.
class FormularioTeste : public IFormularioBoletoHomologacao {
public:
  // The receivable 501, species 7 and account 12 come back in the rows the tests read, such as the
  // history entry B|12|7|501. The correspondent is null here, so account 12 is the one checked
  // until a test sets another.
  std::map<std::string, core::Variant> valores = {
      {"SEQUENCIAL_TITULO_RECEBER", 501}, {"ID_ESPECIE_COBRANCA", 7},
      {"SEQ_CONTA_CORRENTE_DEFAULT", 12}, {"SEQ_CONTA_CORRESPONDENTE", core::Variant::Null()},
      {"CARTEIRA", "17"},                 {"NOSSO_NUMERO_FIM", 1000},
  };
  std::string observacao = "Não receber após o vencimento.";
  std::string posto = "07";
  // Six values packed with pipes, which is also the key's separator, so each becomes a value of
  // its own there: 1234 is read back at position 46 and 99887, the fifth, at position 50.
  std::string dadosAgencia = "1234|5|||99887|0";
  // When true, the next Abre builds the printing query with its columns but no row. Setting it has
  // no effect on a query already built.
  bool semLinha = false;

  // Rebuilds the queries from the values (call after changing them).
  void Abre() {
    std::vector<Coluna> colunas;
    std::vector<core::Variant> linha;
    // Adds one column and its value in step, so both vectors keep the same order. A column missing
    // from valores gets its own name as text, which keeps the unset values distinct from one
    // another.
    auto poe = [&](const std::string& nome) {
      auto it = valores.find(nome);
      core::Variant v = it != valores.end() ? it->second : core::Variant(nome);
      // Null counts as text because it carries no type of its own. The correspondent column is
      // therefore ftString while null and becomes ftFloat once a test sets it to 13.
      colunas.push_back(Coluna{nome, v.IsText() || v.IsNull() ? TFieldType::ftString : TFieldType::ftFloat});
      linha.push_back(v);
    };
    // Taking the columns from the layout keeps this row in line with the key's definition. Values
    // of another origin are skipped, as they are not read from the printing row.
    for (const TValorChaveHomologacao& v : LayoutChaveHomologacao())
      if (v.origem == TOrigemValorChave::Impressao) poe(v.coluna);
    // These two are added outside the layout loop because the check also writes them beside the
    // key, in the history and divergence rows.
    poe("SEQUENCIAL_TITULO_RECEBER");
    poe("ID_ESPECIE_COBRANCA");
    // The old table is destroyed here, so a reference obtained from Q_Impressao_Boleto_Laser
    // before a call to Abre must not be used after it.
    impressao_ = std::make_unique<TabelaTeste>(colunas, semLinha ? std::vector<std::vector<core::Variant>>{}
                                                                 : std::vector<std::vector<core::Variant>>{linha});
    financeiro_.reset(boletostest::NovaLinha({{Coluna{"IMPRIME_COMPROVANTE_ENTREGA", TFieldType::ftFloat}, 1}}));
    vendas_.reset(boletostest::NovaLinha({{Coluna{"DESCONTO_ABATIMENTO_BOLETO", TFieldType::ftFloat}, 0}}));
  }

  // The three query getters dereference pointers that stay null until Abre has run; the fixture's
  // SetUp calls it before each test body.
  db::TDataSet& Q_Impressao_Boleto_Laser() override { return *impressao_; }
  db::TDataSet& Q_ParametrosFinanceiro() override { return *financeiro_; }
  db::TDataSet& Q_Parametros() override { return *vendas_; }
  std::string V_ObservacaoBoleto() const override { return observacao; }
  std::string V_PostoAgencia() const override { return posto; }
  std::string V_DadosAgenciaBoleto() const override { return dadosAgencia; }

private:
  std::unique_ptr<db::TDataSet> impressao_, financeiro_, vendas_;
};

// Each test gets a fresh form, already opened with the default values. The usual course is to seed
// a row with Homologacao, record the key with HomologaConfiguracaoAtual, change the form and run
// the check again.
class HomologacaoBoleto : public boletostest::BoletosTest {
protected:
  void SetUp() override {
    BoletosTest::SetUp();
    form.Abre();
  }

  // Seeds the homologation row of one account for species 7, the form's own. The id is ten times
  // the account, so 12 and 13 give 120 and 130 and can stand side by side. A null chave means no
  // key has been recorded yet.
  void Homologacao(int conta, const core::Variant& homologado, const core::Variant& chave = core::Variant::Null()) {
    fx->Seed("KORVA_FIN.HOMOLOGACAO_BOLETO",
             {Row{{"ID_HOMOLOGACAO_BOLETO", conta * 10}, {"ID_ESPECIE_COBRANCA", 7},
                  {"SEQUENCIAL_CONTA_CORRENTE", conta}, {"HOMOLOGADO", homologado}, {"CHAVE_BOLETO", chave}}});
  }

  // The divergence rows as "account|label|old|new", ordered by label.
  std::vector<std::string> Divergencias() {
    // The account leads the ordering and the label sorts within it, so rows of account 12 come
    // before those of account 99.
    db::StatementResult r = fx->Session().Execute(
        "SELECT SEQUENCIAL_CONTA_CORRENTE || '|' || CAMPO_ALTERADO || '|' || VALOR_ANTIGO || '|' || VALOR_NOVO "
        "FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO ORDER BY SEQUENCIAL_CONTA_CORRENTE, CAMPO_ALTERADO");
    std::vector<std::string> out;
    for (const auto& linha : r.rows) out.push_back(linha[0].AsString());
    return out;
  }

  // Records the current key as the homologated one.
  void HomologaConfiguracaoAtual() {
    // Needs a row for the form's account seeded beforehand with HOMOLOGADO 0 or null: that state
    // makes the check write the key and show this box. The update afterwards sets 1 on every row
    // of the table, so later checks compare instead of recording.
    dialogs->Expect(kHomologacao, ui::TMsgDlgType::mtWarning, ui::mrOk, ".:: Advertência ::.");
    ValidarHomologacaoBoleto(form);
    fx->Exec("UPDATE KORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1");
  }

  FormularioTeste form;
};

TEST_F(HomologacaoBoleto, AnAccountWithoutAHomologationRowIsNotCompared) {
  ValidarHomologacaoBoleto(form);
  EXPECT_TRUE(Divergencias().empty());
  EXPECT_FALSE(ExistemDivergenciasHomologacao());
  EXPECT_EQ(fx->Count("KORVA_FIN.HISTORICO_HOMOLOGACAO"), 0);
  // The full qualification is needed: inside a test the bare name means the fixture class, not the
  // state object of nf::boletos.
  EXPECT_EQ(nf::boletos::HomologacaoBoleto.Id_homologacao_boleto, 0);  // the state is cleared after a check
}

TEST_F(HomologacaoBoleto, AnAccountInHomologationRecordsTheKeyWithDateUserAndHistory) {
  struct Caso {
    const char* nome;
    core::Variant homologado;
  } casos[] = {{"HOMOLOGADO 0", 0}, {"HOMOLOGADO null", core::Variant::Null()}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Both cases seed the same account, so the previous pass must be wiped; otherwise the
    // single-row assertions below would find two rows.
    fx->Exec("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO");
    fx->Exec("DELETE FROM KORVA_FIN.HISTORICO_HOMOLOGACAO");
    Homologacao(12, c.homologado);
    dialogs->Expect(kHomologacao, ui::TMsgDlgType::mtWarning, ui::mrOk, ".:: Advertência ::.");
    ValidarHomologacaoBoleto(form);

    db::StatementResult r = fx->Session().Execute(
        "SELECT HOMOLOGADO, TO_CHAR(DATA_CHAVE_BOLETO, 'DD/MM/YYYY HH24:MI:SS'), USUARIO_CHAVE_BOLETO, "
        "VERSAO_CHAVE_BOLETO, CHAVE_BOLETO FROM KORVA_FIN.HOMOLOGACAO_BOLETO");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].AsInteger(), 0);
    // Compared to the second, which holds because the clock is fixed during the test.
    EXPECT_EQ(r.rows[0][1].AsString(), "02/03/2026 10:00:00");
    EXPECT_EQ(r.rows[0][2].AsString(), "KORVA");
    EXPECT_EQ(r.rows[0][3].AsInteger(), 1);
    // Stored enciphered; it reads back as the 58 values of the key.
    const std::string guardada = r.rows[0][4].AsString();
    EXPECT_EQ(guardada.find("Carteira"), std::string::npos);
    // Mode D undoes the mode E used further down to build a key by hand. The deciphered text is
    // then split at the pipes.
    std::vector<std::string> valores = nf::DivideTexto(nf::CodificaTexto("D", guardada, ""), "|");
    // An ASSERT, because the lines below index up to position 50 and would read out of range on a
    // shorter key.
    ASSERT_EQ(valores.size(), 58u);
    EXPECT_EQ(valores[8], "17");
    EXPECT_EQ(valores[41], "1");
    EXPECT_EQ(valores[42], "Não receber após o vencimento.");
    EXPECT_EQ(valores[46], "1234");
    EXPECT_EQ(valores[50], "99887");

    db::StatementResult h = fx->Session().Execute(
        "SELECT TIPO || '|' || SEQUENCIAL_CONTA_CORRENTE || '|' || ID_ESPECIE_COBRANCA || '|' || "
        "SEQUENCIAL_TITULO_RECEBER || '|' || USUARIO || '|' || TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI') "
        "FROM KORVA_FIN.HISTORICO_HOMOLOGACAO");
    ASSERT_EQ(h.rows.size(), 1u);
    // In order: type, account, species, receivable, user and minute. The account is the form's
    // default one, since no correspondent is set.
    EXPECT_EQ(h.rows[0][0].AsString(), "B|12|7|501|KORVA|02/03/2026 10:00");
    EXPECT_TRUE(Divergencias().empty());
  }
}

TEST_F(HomologacaoBoleto, AChangedWalletGivesExactlyOneDivergence) {
  Homologacao(12, 0);
  HomologaConfiguracaoAtual();
  ValidarHomologacaoBoleto(form);  // unchanged: nothing found
  EXPECT_TRUE(Divergencias().empty());
  EXPECT_FALSE(ExistemDivergenciasHomologacao());

  // The printing row is a snapshot of valores, so the new wallet reaches the check only after Abre
  // rebuilds it.
  form.valores["CARTEIRA"] = "18";
  form.Abre();
  ValidarHomologacaoBoleto(form);
  EXPECT_EQ(Divergencias(), std::vector<std::string>{"12|Carteira|17|18"});
  EXPECT_TRUE(ExistemDivergenciasHomologacao());
  EXPECT_EQ(fx->Scalar("SELECT SEQUENCIAL_TITULO_RECEBER || '/' || ID_ESPECIE_COBRANCA "
                       "FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO")
                .AsString(),
            "501/7");
  // A homologated key is compared, never rewritten.
  EXPECT_EQ(fx->Count("KORVA_FIN.HISTORICO_HOMOLOGACAO"), 1);

  // The next check starts from its own empty rows.
  form.valores["CARTEIRA"] = "17";
  // Back at the homologated wallet, the row 12|Carteira|17|18 left by the previous check must
  // disappear, not just gain no companion.
  form.Abre();
  ValidarHomologacaoBoleto(form);
  EXPECT_TRUE(Divergencias().empty());
  EXPECT_FALSE(ExistemDivergenciasHomologacao());
}

TEST_F(HomologacaoBoleto, ACharacterTheStoredKeyCannotHoldIsNotAChange) {
  // The dash is the character that gets lost: the stored key holds a question mark in its place,
  // while the accented letters survive.
  form.observacao = "Juros – 1% ao mês";
  form.Abre();
  Homologacao(12, 0);
  HomologaConfiguracaoAtual();
  ValidarHomologacaoBoleto(form);
  EXPECT_TRUE(Divergencias().empty());
  // No Abre is needed here, as the check reads the note straight from the form's member. The
  // expected row shows the old text as stored, with the question mark, and the new one with its
  // dash intact.
  form.observacao = "Juros – 2% ao mês";
  ValidarHomologacaoBoleto(form);
  EXPECT_EQ(Divergencias(), std::vector<std::string>{"12|Observação|Juros ? 1% ao mês|Juros – 2% ao mês"});
}

TEST_F(HomologacaoBoleto, AKeyWithAnotherNumberOfValuesGivesOneRowAndTheErrorBox) {
  std::string curta;
  // Builds 0|1|...|56, which is 57 values against the 58 of a full key. The divergence reports 56
  // and 57, one less than each count, so the numbers are those of the separators or last
  // positions.
  for (int i = 0; i < 57; ++i) curta += (i ? "|" : "") + std::to_string(i);
  // Seeded as homologated with the key already in place, so the check goes straight to comparing.
  Homologacao(12, 1, nf::CodificaTexto("E", curta, ""));
  dialogs->Expect("Houve Alteração na quantidade de registro que compõem a chave de homologação!",
                  ui::TMsgDlgType::mtWarning, ui::mrOk, ".:: Erro ::.");
  ValidarHomologacaoBoleto(form);
  EXPECT_EQ(Divergencias(), std::vector<std::string>{"12|ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE|56|57"});
}

TEST_F(HomologacaoBoleto, TheCorrespondentAccountIsTheOneChecked) {
  fx->Seed("KORVA_FIN.CONTA_CORRENTE", {Row{{"SEQUENCIAL_CONTA_CORRENTE", 13}, {"SEQUENCIAL_AGENCIA", 10}}});
  Homologacao(12, 0);
  Homologacao(13, 0);
  // Both accounts are in homologation and the default is still 12, so only the correspondent can
  // lead the check to 13.
  form.valores["SEQ_CONTA_CORRESPONDENTE"] = 13;
  form.Abre();
  dialogs->Expect(kHomologacao, ui::TMsgDlgType::mtWarning, ui::mrOk, ".:: Advertência ::.");
  ValidarHomologacaoBoleto(form);
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE CHAVE_BOLETO IS NOT NULL "
                       "AND SEQUENCIAL_CONTA_CORRENTE = 13")
                .AsInteger(),
            1);
  EXPECT_EQ(fx->Scalar("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.HISTORICO_HOMOLOGACAO").AsInteger(), 13);
}

TEST_F(HomologacaoBoleto, ACheckDeletesOnlyItsOwnAccountsRows) {
  // Another user's check of account 99 left a divergence.
  fx->Seed("KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO",
           {Row{{"SEQUENCIAL_CONTA_CORRENTE", 99}, {"ID_ESPECIE_COBRANCA", 7}, {"SEQUENCIAL_TITULO_RECEBER", 600},
                {"CAMPO_ALTERADO", "Aceite"}, {"VALOR_ANTIGO", "N"}, {"VALOR_NOVO", "S"}},
            Row{{"SEQUENCIAL_CONTA_CORRENTE", 12}, {"ID_ESPECIE_COBRANCA", 7}, {"SEQUENCIAL_TITULO_RECEBER", 500},
                {"CAMPO_ALTERADO", "Multa"}, {"VALOR_ANTIGO", "2"}, {"VALOR_NOVO", "3"}}});
  // The seeded row of account 12 belongs to receivable 500 while the form stands on 501. It still
  // goes, so the deletion follows the account and not the receivable, and it happens even in a
  // check that merely records the key.
  Homologacao(12, 0);
  HomologaConfiguracaoAtual();
  EXPECT_EQ(Divergencias(), std::vector<std::string>{"99|Aceite|N|S"});
  EXPECT_FALSE(ExistemDivergenciasHomologacao());  // the other account's row is not this check's

  // Without a current row nothing is checked and nothing is deleted.
  form.semLinha = true;
  form.Abre();
  ValidarHomologacaoBoleto(form);
  EXPECT_EQ(Divergencias(), std::vector<std::string>{"99|Aceite|N|S"});
  EXPECT_FALSE(ExistemDivergenciasHomologacao());
}

TEST_F(HomologacaoBoleto, TheReportShowsTheLastChecksDivergencesInThePreview) {
  Homologacao(12, 0);
  HomologaConfiguracaoAtual();
  form.valores["CARTEIRA"] = "18";
  // A second change gives the report two lines, which the ordering check below needs.
  form.valores["NOSSO_NUMERO_FIM"] = 2000;
  form.Abre();
  ValidarHomologacaoBoleto(form);
  ASSERT_TRUE(ExistemDivergenciasHomologacao());

  probe::Scratch pasta;
  const std::string pdf = pasta.Path("divergencias.pdf");
  // Queued before the report runs, since the preview opens inside the print call. The handler
  // exports the PDF while the report is still alive, then closes the preview with cancel.
  host->Expect("F_Preview", [&](ui::TForm& f) {
    auto* viewer = dynamic_cast<report::TppViewer*>(f.FindComponent("ppViewer1"));
    EXPECT_NE(viewer, nullptr);
    // The EXPECT above does not stop the handler, so the pointer is tested again before use.
    if (viewer && viewer->Report()) viewer->Report()->ExportPdf(pdf);
    return ui::mrCancel;
  });
  {
    auto rel = ui::CreateOwned<TF_Rel_DivergenciaHomologacao>(ui::Application());
    rel->Pr_ImprimeDivergenciaHomologacao();
  }
  ASSERT_EQ(probe::PdfPages(pdf), 1);
  const std::string texto = probe::PdfText(pdf, 1, true);
  for (const char* esperado :
       {"Divergências Homologação Boleto", "Empresa:", "(01)Frigorífico Um", "Banco:", "1 - Banco do Brasil",
        "Agência:", "1234 - Centro", "Conta:", "12345-6 - Conta Movimento", "Espécie:", "7 - Boleto Bancário",
        "Campo Alterado", "Valor Antigo", "Valor Novo", "Usuário:", "KORVA", "Emissão:", "02/03/2026"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // One line per divergence, ordered by the changed value's label.
  const size_t carteira = texto.find("Carteira");
  // Part of the label of NOSSO_NUMERO_FIM. It sorts after Carteira, so its position in the text
  // must be the larger one.
  const size_t fim = texto.find("Fim Faixa");
  ASSERT_NE(carteira, std::string::npos) << texto;
  ASSERT_NE(fim, std::string::npos) << texto;
  EXPECT_LT(carteira, fim);
  // Returns the whole text line around a position. On the first line rfind gives npos, and adding
  // 1 wraps to 0, the start of the text; on the last line the length is oversized and substr cuts
  // it at the end.
  auto linhaDe = [&](size_t pos) {
    size_t ini = texto.rfind('\n', pos) + 1;
    return texto.substr(ini, texto.find('\n', pos) - ini);
  };
  EXPECT_NE(linhaDe(carteira).find("17"), std::string::npos) << linhaDe(carteira);
  EXPECT_NE(linhaDe(carteira).find("18"), std::string::npos) << linhaDe(carteira);
  EXPECT_NE(linhaDe(fim).find("1000"), std::string::npos) << linhaDe(fim);
  EXPECT_NE(linhaDe(fim).find("2000"), std::string::npos) << linhaDe(fim);
}

}  // namespace
