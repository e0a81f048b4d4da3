// The manifest's (MDF-e) TX2 text: a full manifest against its golden text,
// the technical notes' switches off and on, and the edge cases of the
// header's fields.
#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "edoc/TX2.h"
#include "edoc/tests/MDFeFixture.h"
#include "testkit/Raised.h"
#include "testkit/RecordingPrinter.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;

// Builds the TX2 text of seeded manifests and compares it, either whole against golden texts or
// field by field. SeedCompleto fills the tables of a full manifest, NotasEmVigor adds the
// technical notes, and Monta opens the page, runs the build and returns the lines. The seeding has
// to come before Monta, because the build reads the database as it stands at that moment. Cases
// that share one test restart the fixture, so that rows of one case do not reach the next.
class MDFeTX2Test : public MDFeTest {
protected:
  // Two unloading towns each with a CT-e, an NF-e and an NF; seals, a CIOT,
  // two drivers, a trailer, an insurance with two registration numbers, a
  // payment with components and instalments.
  void SeedCompleto() {
    // The manifest row keeps its defaults; all these columns go to the view's row.
    SeedMDFe(1, "D", {},
             {{"TOTAL_QUANTIDADE_CTE", 2},
              {"TOTAL_QUANTIDADE_NF", 2},
              {"EMITENTE_IE", "123456789012"},
              {"EMITENTE_CEP", "13.010-000"},
              {"TIPO_CARGA", "5"},
              {"PRODUTO_PREDOMINANTE", "CARNE BOVINA"},
              {"CEP_INICIAL", "13.010-000"},
              {"CEP_FINAL", "30.110-000"},
              {"INFORMACAO_COMPLEMENTAR", "Carga refrigerada\r\nmanter a -18 C"},
              {"VEICULO2_CODIGO", "R1"},
              {"VEICULO2_PLACA", "REB1A23"},
              {"VEICULO2_TARA", 5000},
              {"VEICULO2_OUTRO_PROPRIETARIO", 1},
              {"VEICULO2_PROPRIETARIO_TIPO", "J"},
              {"VEICULO2_PROPRIETARIO_CPF_CNPJ", "98765432000155"},
              {"VEICULO2_PROPRIETARIO_RNTRC", "7654321"},
              {"VEICULO2_PROPRIETARIO_NOME", "Reboques Ltda"},
              {"VEICULO2_PROPRIETARIO_UF", "MG"},
              {"VEICULO2_TIPO_CARROCERIA", "02"},
              {"VEICULO2_UF", "MG"}});
    SeedCTe(7, "A");
    // Linked from document 2 by its id, so that row needs no key of its own.
    fx->Seed("KORVA_NFE.NOTA_FISCAL", {{{"ID_NOTA_FISCAL", 70}, {"CODIGO_EMPRESA", 1}, {"SITUACAO", "A"},
                                        {"FORMA_EMISSAO", 5}, {"CHAVE_ACESSO", ChaveCTe(900)},
                                        {"VALOR_TOTAL", 1234.5},
                                        {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 1))}}});
    // Fills the columns common to all documents. The third argument is the town, 1 or 2, which
    // decides the unloading group a document belongs to.
    auto doc = [](int id, int modelo, int cidade, const testkit::Row& extra) {
      return Com({{"ID_MDFE_DOCUMENTO", id}, {"ID_MDFE", 1}, {"MODELO_TIPO", modelo},
                  {"MUNICIPIO_DESCARREGAMENTO_ID", cidade}},
                 extra);
    };
    fx->Seed("KORVA_FIS.MDFE_DOCUMENTO",
             {doc(1, 1, 1, {{"ID_CTE", 7}, {"CHAVE_ACESSO", "ignorada"}}),
              doc(2, 3, 1, {{"ID_NOTA_FISCAL", 70}}),
              doc(3, 4, 1, {{"EMITENTE_CNPJ", "11222333000144"}, {"NUMERO_DOCUMENTO", 55}, {"SERIE", "2"},
                            {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 2, 27))},
                            {"VALOR_TOTAL_CARGA", 800}}),
              doc(4, 1, 2, {{"CHAVE_ACESSO", ChaveCTe(8001)}}),
              doc(5, 3, 2, {{"CHAVE_ACESSO", ChaveCTe(8002)}}),
              doc(6, 4, 2, {{"EMITENTE_CNPJ", "22333444000155"}, {"NUMERO_DOCUMENTO", 56}, {"SERIE", "1"},
                            {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 2, 28))},
                            {"VALOR_TOTAL_CARGA", 900}, {"EMITENTE_PIN_SUFRAMA", "123456789"}}),
              doc(7, 2, 2, {{"NUMERO_DOCUMENTO", 77}, {"SERIE", "3"},
                            {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 2, 26))},
                            {"VALOR_TOTAL_CARGA", 100}})});
    // The same loading town twice, so the golden text also covers how a repeated town is treated.
    fx->Seed("KORVA_FIS.MDFE_LOCAL_CARREGAMENTO",
             {{{"ID_MDFE_LOCAL_CARREGAMENTO", 1}, {"ID_MDFE", 1}, {"MUNICIPIO_CODIGO", "3509502"},
               {"MUNICIPIO_NOME", "Campinas"}},
              {{"ID_MDFE_LOCAL_CARREGAMENTO", 2}, {"ID_MDFE", 1}, {"MUNICIPIO_CODIGO", "3509502"},
               {"MUNICIPIO_NOME", "Campinas"}}});
    // The row with id 2 is inserted before the one with id 1, so the order of insertion and the
    // order of ids can be told apart in the text.
    fx->Seed("KORVA_FIS.MDFE_UF_PERCURSO", {{{"ID_MDFE_UF_PERCURSO", 2}, {"ID_MDFE", 1}, {"UF", "MG"}},
                                            {{"ID_MDFE_UF_PERCURSO", 1}, {"ID_MDFE", 1}, {"UF", "SP"}}});
    fx->Seed("KORVA_FIS.MDFE_LACRE", {{{"ID_MDFE_LACRE", 1}, {"ID_MDFE", 1}, {"LACRE", "L-001"}},
                                      {{"ID_MDFE_LACRE", 2}, {"ID_MDFE", 1}, {"LACRE", "L-002"}}});
    // Only the first CIOT has a responsible CNPJ; the second is incomplete.
    fx->Seed("KORVA_FIS.MDFE_CIOT", {{{"ID_MDFE_CIOT", 1}, {"ID_MDFE", 1}, {"REGISTRO_CIOT", "123456789"},
                                      {"CNPJ_RESPONSAVEL_CIOT", "12345678000199"}},
                                     {{"ID_MDFE_CIOT", 2}, {"ID_MDFE", 1}, {"REGISTRO_CIOT", "999"}}});
    fx->Seed("KORVA_FIS.MDFE_MOTORISTA", {{{"ID_MDFE_MOTORISTA", 1}, {"ID_MDFE", 1}, {"NOME", "João da Silva"},
                                           {"CPF", "12345678901"}},
                                          {{"ID_MDFE_MOTORISTA", 2}, {"ID_MDFE", 1}, {"NOME", "Pedro Souza"},
                                           {"CPF", "98765432100"}}});
    fx->Seed("KORVA_FIS.MDFE_CONTRATANTE", {{{"ID_MDFE_CONTRATANTE", 1}, {"ID_MDFE", 1},
                                             {"CNPJ_CONTRATANTE", "11222333000144"}, {"NOME_CONTRATANTE", "Bom Preço"},
                                             {"NUMERO_CONTRATO", "C-9"}, {"VALOR_GLOBAL_CONTRATO", 5000}}});
    fx->Seed("KORVA_FIS.MDFE_SEGURO", {{{"ID_MDFE_SEGURO", 1}, {"ID_MDFE", 1}, {"RESPONSAVEL_SEGURO", 4},
                                        {"CNPJ_RESPONSAVEL", kCnpjEmpresa}, {"NOME_SEGURADORA", "Seguros SA"},
                                        {"CNPJ_SEGURADORA", "33444555000166"}, {"NUMERO_APOLICE", "AP-1"}}});
    // The middle number is a single blank between two real ones, which covers an empty entry
    // inside the list.
    fx->Seed("KORVA_FIS.MDFE_SEGURO_AVERBACAO",
             {{{"ID_MDFE_SEGURO_AVERBACAO", 1}, {"ID_MDFE_SEGURO", 1}, {"NUMERO_AVERBACAO", "AV-1"}},
              {{"ID_MDFE_SEGURO_AVERBACAO", 2}, {"ID_MDFE_SEGURO", 1}, {"NUMERO_AVERBACAO", " "}},
              {{"ID_MDFE_SEGURO_AVERBACAO", 3}, {"ID_MDFE_SEGURO", 1}, {"NUMERO_AVERBACAO", "AV-2"}}});
    fx->Seed("KORVA_FIS.MDFE_PAGAMENTO_FRETE",
             {{{"ID_MDFE_PAGAMENTO_FRETE", 1}, {"ID_MDFE", 1}, {"ID_ENTIDADE", 300}, {"VALOR_CONTRATO", 3000},
               {"TRANSPORTE_ALTO_DESEMPENHO", 1}, {"TIPO_PAGAMENTO", 1}, {"CHAVE_PIX", "pix@frigo.com.br"},
               {"CODIGO_BANCO", "1"}, {"CODIGO_AGENCIA", "1234"}, {"DIGITO_AGENCIA", "5"},
               {"VALOR_ADIANTAMENTO", 500}, {"PERMITE_ANTECIPAR_ADIANTAMENTO", 1}}});
    // Entity 300 already exists in the base data, so its type is updated here and not seeded
    // again.
    fx->Exec("UPDATE KORVA_VEN.ENTIDADE SET TIPO_ENTIDADE = 'J' WHERE ID_ENTIDADE = 300");
    fx->Seed("KORVA_FIS.V_TIPO_COMPONENTE_FRETE", {{{"TIPO_COMPONENTE", 1}, {"DESCRICAO", "Vale Pedágio"}},
                                                   {{"TIPO_COMPONENTE", 2}, {"DESCRICAO", "Impostos"}}});
    // Types 1 and 2 are known. The second component below has type 9, which has no entry here, and
    // so covers the case of an unknown type.
    fx->Seed("KORVA_FIS.MDFE_COMPONENTES_PAG_FRETE",
             {{{"ID_MDFE_COMPONENTES_PAG_FRETE", 1}, {"ID_MDFE_PAGAMENTO_FRETE", 1}, {"TIPO_COMPONENTE", 2},
               {"VALOR_COMPONENTE", 250}, {"DESCRICAO", "Impostos retidos"}},
              {{"ID_MDFE_COMPONENTES_PAG_FRETE", 2}, {"ID_MDFE_PAGAMENTO_FRETE", 1}, {"TIPO_COMPONENTE", 9},
               {"VALOR_COMPONENTE", 1}, {"DESCRICAO", "Sem tipo"}}});
    // The first instalment falls due on 2 May and the second on 2 April, so the order of ids and
    // the order of dates differ.
    fx->Seed("KORVA_FIS.MDFE_PAGAMENTO_PRAZO",
             {{{"ID_MDFE_PAGAMENTO_PRAZO", 1}, {"ID_MDFE_PAGAMENTO_FRETE", 1},
               {"DATA_VENCIMENTO", core::Variant::FromDate(core::EncodeDate(2026, 5, 2))}, {"VALOR_CONTRATO", 1500}},
              {{"ID_MDFE_PAGAMENTO_PRAZO", 2}, {"ID_MDFE_PAGAMENTO_FRETE", 1},
               {"DATA_VENCIMENTO", core::Variant::FromDate(core::EncodeDate(2026, 4, 2))},
               {"VALOR_CONTRATO", 1000}}});
  }

  // The three technical notes in force for the manifest's model since 2026-02-01.
  void NotasEmVigor() {
    // Only the first element has to name std::pair; the type is deduced from it and the plain
    // braces after it follow. The keys of the notes are kept as text, since "1.01" and "1" are
    // versions and not amounts.
    for (auto [nota, versao] : {std::pair{"2021.001", "1.01"}, {"2021.002", "1.02"}, {"2022.001", "1"}})
      fx->Seed("KORVA_PDV.NOTA_TECNICA",
               {{{"CODIGO_NOTA", nota}, {"VERSAO", versao}, {"MODELO", "58"}, {"AMBIENTE", "H"},
                 {"DATA_VIGENCIA", core::Variant::FromDate(core::EncodeDate(2026, 2, 1))}}});
  }

  std::vector<std::string> Monta(int id, int64_t lote = 42) {
    // Passed to the build by reference: it goes in with the id alone and comes back with the key
    // and the lines.
    nf::edoc::TMDFe mdfe;
    mdfe.id_mdfe = id;
    AbreMDFe([&](TF_eDoc& f) {
      // Set before the build runs, so that the build already finds this caption on the page.
      f.lblAmbiente->SetCaption("Homologação");
      f.montarTX2MDFe(mdfe, lote);
    });
    // Checks on every use that the build picked the manifest asked for, even when several are
    // listed.
    EXPECT_EQ(mdfe.chave_acesso, ChaveMDFe(3000 + id));
    return std::vector<std::string>(mdfe.MDFe.begin(), mdfe.MDFe.end());
  }
};

TEST_F(MDFeTX2Test, FullManifestMatchesItsGoldenTextWithTheNotesOffAndOn) {
  // The same manifest is built twice, without and with the notes, each against its own golden
  // text.
  struct Caso {
    bool notas;
    const char* golden;
  };
  for (const Caso& c : {Caso{false, "mdfe_completo.tx2"}, Caso{true, "mdfe_completo_nt.tx2"}}) {
    SCOPED_TRACE(c.golden);
    // The fixture is restarted for each case, since SeedCompleto inserts the same ids again and
    // the notes must be absent in the first case.
    TearDown();
    SetUp();
    SeedCompleto();
    if (c.notas) NotasEmVigor();
    std::vector<std::string> linhas = Monta(1);
    // The time zone is the session's: the golden text keeps a mark for it.
    for (auto& l : linhas)
      if (l.rfind("DHEMI_14=", 0) == 0 && l.size() >= 6) {
        // The last six characters are the offset, such as "-03:00". They are checked for shape and
        // then replaced, so a line ending in "09:30:00-03:00" becomes "09:30:00<fuso>" and the
        // golden text holds in any zone.
        const std::string fuso = l.substr(l.size() - 6);
        EXPECT_TRUE((fuso[0] == '+' || fuso[0] == '-') && fuso[3] == ':' && isdigit(fuso[1]) && isdigit(fuso[2]) &&
                    isdigit(fuso[4]) && isdigit(fuso[5]))
            << fuso;
        l = l.substr(0, l.size() - 6) + "<fuso>";
      }
    // Joined with a plain LF for the golden text, whereas the text stored on the row uses CR LF.
    std::string texto;
    for (const auto& l : linhas) texto += l + "\n";
    EXPECT_TRUE(testkit::MatchesGolden(texto, c.golden));
    // The text is stored on the row as it is sent.
    EXPECT_EQ(MDFe(1, "SUBSTR(ARQUIVO_TX2, 1, 17)"), "incluirenviMDFe\r\n");
  }
}

TEST_F(MDFeTX2Test, HeaderEdgeCases) {
  // Id 123 gives number 3123, so a field made from the id can be told from one made from the
  // number. The weight is 0 and the carrier type is not one of the known ones.
  SeedMDFe(123, "D", {}, {{"TOTAL_PESO_BRUTO_CARGA", 0}, {"TIPO_TRANSPORTADOR", "XYZ"}});
  SeedMDFe(2, "D", {}, {{"TIPO_TRANSPORTADOR", "TAC"}});
  // Searches for the name together with "=", so a longer field name that begins alike does not
  // match. "<ausente>" tells a missing field from one that is present but empty.
  auto campo = [](const std::vector<std::string>& linhas, const std::string& nome) -> std::string {
    for (const auto& l : linhas)
      if (l.rfind(nome + "=", 0) == 0) return l.substr(nome.size() + 1);
    return "<ausente>";
  };
  auto a = Monta(123, 7);
  // The expected weight is the seeded one plus 0.0001: 0 gives 0.0001 here, and 1500 gives
  // 1500.0001 further down.
  EXPECT_EQ(campo(a, "QCARGA_75"), "0.0001");
  // The manifest's id padded to eight digits, not its number 3123.
  EXPECT_EQ(campo(a, "CMDF_11"), "00000123");
  // An unknown carrier type leaves the field out altogether, whereas TAC gives 2 below.
  EXPECT_EQ(campo(a, "TPTRANSP_20"), "<ausente>");
  // The batch number passed to Monta, 7, appears in the second line.
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 3),
            (std::vector<std::string>{"incluirenviMDFe", "idLote=7", "versao=3.00"}));
  // Without any contracting party, CIOT or toll voucher the groups are absent.
  EXPECT_EQ(std::count(a.begin(), a.end(), "INCLUIRINFCONTRATANTE"), 0);
  auto b = Monta(2);
  EXPECT_EQ(campo(b, "TPTRANSP_20"), "2");
  EXPECT_EQ(campo(b, "QCARGA_75"), "1500.0001");
}

TEST_F(MDFeTX2Test, ContractingPartyOnlyWithoutCompleteCiotOrTollVoucher) {
  // Each case adds at most one thing to a manifest that already has a contracting party, and
  // states whether the party's group is still written.
  struct Caso {
    const char* nome;
    std::function<void(testkit::DbFixture&)> prepara;
    bool contratante;
  };
  // A CIOT suppresses the group only when it has both its number and the responsible CNPJ; a toll
  // voucher suppresses it by itself.
  const Caso casos[] = {
      {"nenhum", nullptr, true},
      {"CIOT incompleto",
       [](testkit::DbFixture& d) {
         d.Seed("KORVA_FIS.MDFE_CIOT", {{{"ID_MDFE_CIOT", 1}, {"ID_MDFE", 1}, {"REGISTRO_CIOT", "1"}}});
       },
       true},
      {"CIOT completo",
       [](testkit::DbFixture& d) {
         d.Seed("KORVA_FIS.MDFE_CIOT", {{{"ID_MDFE_CIOT", 1}, {"ID_MDFE", 1}, {"REGISTRO_CIOT", "1"},
                                         {"CNPJ_RESPONSAVEL_CIOT", "1"}}});
       },
       false},
      {"vale-pedágio",
       [](testkit::DbFixture& d) {
         d.Seed("KORVA_FIS.MDFE_VALE_PEDAGIO", {{{"ID_MDFE_VALE_PEDAGIO", 1}, {"ID_MDFE", 1}, {"VALOR", 10}}});
       },
       false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TearDown();
    SetUp();
    SeedMDFe(1, "D");
    // Present in each case, so a missing group comes from the CIOT or the voucher and not from
    // missing data.
    fx->Seed("KORVA_FIS.MDFE_CONTRATANTE",
             {{{"ID_MDFE_CONTRATANTE", 1}, {"ID_MDFE", 1}, {"CPF_CONTRATANTE", "12345678901"}}});
    // The first case has no function, and calling an empty std::function would throw.
    if (c.prepara) c.prepara(*fx);
    auto linhas = Monta(1);
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "INCLUIRINFCONTRATANTE"), c.contratante ? 1 : 0);
  }
}

TEST_F(MDFeTX2Test, ManifestWithoutKeyStopsTheBuild) {
  // Only the view's key is missing; the manifest row still has one. The build must therefore stop
  // on what the view returns.
  SeedMDFe(1, "D", {}, {{"CHAVE_ACESSO", core::Variant::Null()}});
  nf::edoc::TMDFe mdfe;
  // Calls the build directly and not through Monta, because the exception has to be caught inside
  // the page's script and Monta would also insist on a key.
  AbreMDFe([&](TF_eDoc& f) {
    mdfe.id_mdfe = 1;
    EXPECT_EQ(testkit::Raised([&] { f.montarTX2MDFe(mdfe, 1); }),
              "Atenção! A Chave de acesso não foi gerada corretamente!");
    mdfe.id_mdfe = 99;  // no row at all
    // A manifest without a row ends in the same message as one without a key, so callers cannot
    // tell the two apart.
    EXPECT_EQ(testkit::Raised([&] { f.montarTX2MDFe(mdfe, 1); }),
              "Atenção! A Chave de acesso não foi gerada corretamente!");
  });
}

}  // namespace
}  // namespace edoctest
