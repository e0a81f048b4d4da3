// The TX2 text of an NF-e built by the manager form from its tag queries:
// a complete invoice against its golden text, the layout branches, the rules
// of the groups, the payment groups, the build's checks and the stored copy.
#include <gtest/gtest.h>

#include "edoc/HashCSRT.h"
#include "edoc/TX2.h"
#include "edoc/tests/NFeFixture.h"
#include "testkit/RecordingPrinter.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

// Ends each line, the last one too, with a bare LF, so the golden file is compared with LF line
// ends while the stored column, checked separately through TextoTX2, uses CR LF.
std::string Juntas(const core::TStringList& l) {
  std::string s;
  for (const auto& x : l) s += x + "\n";
  return s;
}

// Matches a whole line, not a prefix: looking for "CEAN_I03=" does not find "CEAN_I03=SEM GTIN".
// The layout cases depend on this to tell an empty field from a filled one.
bool Tem(const core::TStringList& l, const std::string& linha) { return l.IndexOf(linha) >= 0; }

// The lines between (and without) the first `abre` and the `fecha` after it.
std::vector<std::string> Bloco(const core::TStringList& l, const std::string& abre, const std::string& fecha,
                               int ocorrencia = 0) {
  // Stays empty both when the block is missing and when it has no lines between its marks, so a
  // caller that must tell the two apart also has to look for `abre` itself.
  std::vector<std::string> out;
  // Starts at -1 so that the first match counts as occurrence 0, the default of `ocorrencia`.
  int visto = -1;
  for (int i = 0; i < l.Count(); ++i) {
    // The order of the two tests matters: the counter advances only on lines equal to `abre`,
    // because || stops at the first true operand. With `ocorrencia` 1, the first match raises it
    // to 0 and is skipped, and the second raises it to 1 and is taken.
    if (l[i] != abre || ++visto != ocorrencia) continue;
    // If `fecha` never comes, the block runs to the end of the list, so an unclosed group fails an
    // exact comparison by its extra lines.
    for (int j = i + 1; j < l.Count() && l[j] != fecha; ++j) out.push_back(l[j]);
    break;
  }
  return out;
}

// Adds one row for model 55 and removes none. Rows from earlier calls stay in force, so a test
// that tries several dates has to clear the table between them.
void SeedDate(testkit::DbFixture& fx, const std::string& nota, const std::string& versao, core::TDateTime dia,
              const char* ambiente = "P") {
  fx.Seed("KORVA_PDV.NOTA_TECNICA", {{{"CODIGO_NOTA", nota}, {"VERSAO", versao}, {"MODELO", "55"},
                                      {"AMBIENTE", ambiente}, {"DATA_VIGENCIA", core::Variant::FromDate(dia)}}});
}

// Gives one invoice rows for many optional groups at once, so that the golden text fixes their
// order relative to each other as well as their content. A change to any seed below changes that
// text.
TEST_F(NFeTest, CompleteInvoiceMatchesItsText) {
  // The complementary text carries a line break and outer blanks, and the plate is in lower case
  // with a hyphen, so the golden text also shows how such values are normalised on their way out.
  SeedNFe(10, {{"VALOR_DESCONTO_FATURA", 0}, {"UF_EMBARQUE", "SP"}, {"LOCAL_EMBARQUE", "Porto de Santos"},
               {"SEQUENCIAL_PEDIDO", 900}, {"VALOR_CONTAINER", 320},
               {"INFORMACOES_COMPLEMENTARES", "Pedido 900\r\n  Lote 12  "}, {"PLACA_VEICULO", "abc-1d23"},
               {"UF_VEICULO", "SP"}, {"RNTC", "12345678"}});
  fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 900}, {"CODIGO_EMPRESA", 1}, {"OBS_CONT", "Filial Campinas"}}});
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET INFORMA_VALOR_CONTAINER = 1");
  // Covers two ways to point at an earlier document: the DV row carries a complete access key,
  // while the PR row has no key and is identified by state, period, CPF, state registration,
  // series and number.
  fx->Seed("KORVA_NFE.NOTA_FISCAL_REFERENCIA",
           {{{"ID_NOTA_FISCAL_REFERENCIA", 1}, {"ID_NOTA_FISCAL", 10}, {"TIPO", "DV"}, {"CHAVE_ACESSO", ChaveNFe(555)}},
            {{"ID_NOTA_FISCAL_REFERENCIA", 2}, {"ID_NOTA_FISCAL", 10}, {"TIPO", "PR"}, {"CODIGO_UF", "35"},
             {"AAMM", "2602"}, {"CPF", "12345678909"}, {"IE", "123456789"}, {"SERIE", "1"}, {"NUMERO", "321"}}});
  // Takes the month first: dia(4, 1) is 1 April 2026.
  auto dia = [](int m, int d) { return core::Variant::FromDate(core::EncodeDate(2026, m, d)); };
  // The first two instalments add up to 1500.50, the payment value that the card test expects from
  // the fixture's invoice. The third is worth zero and sits beside real ones, whereas the groups
  // test has a zero instalment alone.
  fx->Seed("KORVA_NFE.NOTA_FISCAL_DUPLICATA",
           {{{"ID_NOTA_FISCAL_DUPLICATA", 1}, {"ID_NOTA_FISCAL", 10}, {"NUMERO_DUPLICATA", 1},
             {"DATA_VENCIMENTO", dia(4, 1)}, {"VALOR", 750.25}},
            {{"ID_NOTA_FISCAL_DUPLICATA", 2}, {"ID_NOTA_FISCAL", 10}, {"NUMERO_DUPLICATA", 2},
             {"DATA_VENCIMENTO", dia(5, 1)}, {"VALOR", 750.25}},
            {{"ID_NOTA_FISCAL_DUPLICATA", 3}, {"ID_NOTA_FISCAL", 10}, {"NUMERO_DUPLICATA", 3},
             {"DATA_VENCIMENTO", dia(6, 1)}, {"VALOR", 0}}});
  // One punctuated CNPJ and one punctuated CPF, so that the authorised parties linked below go
  // through both kinds of document.
  fx->Seed("KORVA_VEN.ENTIDADE",
           {{{"ID_ENTIDADE", 501}, {"CPF_CNPJ", "99.888.777/0001-66"}}, {{"ID_ENTIDADE", 502}, {"CPF_CNPJ", "123.456.789-09"}}});
  fx->Seed("KORVA_NFE.NOTA_FISCAL_AUTORIZA_XML",
           {{{"ID_NOTA_FISCAL_AUTORIZA_XML", 1}, {"ID_NOTA_FISCAL", 10}, {"ID_ENTIDADE", 501}},
            {{"ID_NOTA_FISCAL_AUTORIZA_XML", 2}, {"ID_NOTA_FISCAL", 10}, {"ID_ENTIDADE", 502}}});
  SeedItem(101, 10, 1);
  fx->Seed("KORVA_NFE.ITEM_NOTA_DI",
           {{{"ID_ITEM_NOTA", 101}, {"NUMERO_DI", "2612345678"}, {"DATA_DI", dia(2, 10)}, {"LOCAL_DESEMBARACO", "Santos"},
             {"UF_DESEMBARACO", "SP"}, {"DATA_DESEMBARACO", dia(2, 12)}, {"VIA_TRANSPORTE", 1}, {"VALOR_AFRMM", 10},
             {"TIPO_INTERMEDIO", 1}, {"CODIGO_EXPORTADOR", "EXP-9"}}});
  // Inserted in reverse, addition 2 before addition 1, so that insertion order and numeric order
  // differ and the golden text shows which one the build follows. Only addition 1 has a discount;
  // the other leaves it null.
  fx->Seed("KORVA_NFE.ITEM_NOTA_DI_ADICAO",
           {{{"ID_ITEM_NOTA_DI_ADICAO", 2}, {"ID_ITEM_NOTA", 101}, {"NUMERO_ADICAO", 2}, {"CODIGO_FABRICANTE", "FAB-B"}},
            {{"ID_ITEM_NOTA_DI_ADICAO", 1}, {"ID_ITEM_NOTA", 101}, {"NUMERO_ADICAO", 1}, {"CODIGO_FABRICANTE", "FAB-A"},
             {"VALOR_DESCONTO", 5}}});
  fx->Seed("KORVA_NFE.ITEM_NOTA_EXPORTACAO",
           {{{"ID_ITEM_NOTA", 101}, {"NUMERO_DRAWBACK", "DRW-1"}, {"NUMERO_REGISTRO", "RE-1"}}});
  SeedItem(102, 10, 2, {{"NUMERO_DRAWBACK", "20260001"}});
  // Two origins of one fuel item, national and imported, whose shares of 60 and 40 make up 100
  // percent.
  fx->Seed("KORVA_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL",
           {{{"ID_ITEM_NOTA_ORIGEM_COMB", 1}, {"ID_ITEM_NOTA", 102}, {"INDICADOR_IMPORTACAO", 0},
             {"CODIGO_UF_ORIGEM", "35"}, {"PERCENTUAL_ORIGEM", 60}},
            {{"ID_ITEM_NOTA_ORIGEM_COMB", 2}, {"ID_ITEM_NOTA", 102}, {"INDICADOR_IMPORTACAO", 1},
             {"CODIGO_UF_ORIGEM", "41"}, {"PERCENTUAL_ORIGEM", 40}}});
  // Without a barcode the item takes the path that writes "SEM GTIN" in layout 4.00, which the
  // layout test checks by itself.
  SeedItem(103, 10, 3, {{"NUMERO_DRAWBACK", "20260002"}, {"CEAN_I03", core::Variant::Null()}});
  fx->Seed("KORVA_NFE.ITEM_NOTA_EXPORT_INDIRETA",
           {{{"ID_ITEM_NOTA_EXPORT_INDIRETA", 1}, {"ID_ITEM_NOTA", 103}, {"NUMERO_REGISTRO", "1234567890123456"},
             {"CHAVE_NFE_ENTRADA", ChaveNFe(777)}, {"QUANTIDADE", 12.5}}});
  fx->Seed("KORVA_VEN.ENTIDADE_EMAIL",
           {{{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 300}, {"TIPO_MAIL", "FA"}, {"EMAIL", "nfe@bompreco.com.br"}},
            {{"ID_ENTIDADE_EMAIL", 2}, {"ID_ENTIDADE", 400}, {"TIPO_MAIL", "FA"}, {"EMAIL", "cte@rapidos.com.br"}}});

  nf::edoc::TNFe nfe = Texto(10);
  EXPECT_EQ(nfe.chave_acesso, ChaveNFe(1010));
  EXPECT_TRUE(testkit::MatchesGolden(Juntas(nfe.NFe), "nfe_completa.tx2"));
  // The row keeps the text as it goes, every line closed by CR LF.
  EXPECT_EQ(fx->Scalar("SELECT ARQUIVO_TX2 FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10").AsString(),
            nf::edoc::TextoTX2(nfe.NFe));
}

// Builds the same stored invoice once per layout, changing only VERSAO_XML. The `ausentes` lists
// carry half of the proof: they fail when a field of one layout leaks into the other, as with the
// order number, which is XPED_I30 in 3.10 and XPED_I60 in 4.00.
TEST_F(NFeTest, LayoutThreeHasItsOwnDateFieldsAndNoneOfTheLaterOnes) {
  SeedNFe(10);
  SeedItem(101, 10, 1, {{"CEAN_I03", core::Variant::Null()}, {"XPED", "P-1"}});
  struct Caso {
    const char* versao;
    std::vector<std::string> presentes, ausentes;
  };
  const Caso casos[] = {
      {"3.10",
       {"VERSAO_A02=3.10", "INDPAG_B05=0", "DEMI_B09=2026-03-02", "DSAIENT_B10=2026-03-02", "HSAIENT_B10A=09:45:00",
        "CEAN_I03=", "XPED_I30=P-1", "NITEMPED_I31=000001"},
       {"DHEMI_B09=2026-03-02T09:30:00-03:00", "VFCP_W04H=0", "XPED_I60=P-1", "CEAN_I03=SEM GTIN"}},
      {"4.00",
       {"VERSAO_A02=4.00", "DHEMI_B09=2026-03-02T09:30:00-03:00", "DHSAIENT_B10=2026-03-02T09:45:00-03:00",
        "VFCP_W04H=0", "CEAN_I03=SEM GTIN", "XPED_I60=P-1", "NITEMPED_I61=000001"},
       {"INDPAG_B05=0", "DEMI_B09=2026-03-02", "XPED_I30=P-1"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.versao);
    // Has to run before Texto, which works out the layout again on each build; the second build of
    // invoice 10 must not keep anything from the first.
    fx->Exec(std::string("UPDATE KORVA_NFE.PARAMETROS SET VERSAO_XML = '") + c.versao + "'");
    nf::edoc::TNFe nfe = Texto(10);
    for (const auto& l : c.presentes) EXPECT_TRUE(Tem(nfe.NFe, l)) << l;
    for (const auto& l : c.ausentes) EXPECT_FALSE(Tem(nfe.NFe, l)) << l;
  }
}

TEST_F(NFeTest, HeaderRulesForRecipientsIssuersTotalsAndVehicles) {
  // Recipient 310 has UF EX and a document that is neither CPF nor CNPJ. It must leave unchanged
  // as X-99 in the foreign identifier, and never stripped to X99 in the CPF field. Recipient 320
  // has 11 digits once the punctuation is gone, which makes it a natural person.
  fx->Seed("KORVA_VEN.ENTIDADE",
           {{{"ID_ENTIDADE", 310}, {"NOME", "Importer Ltd"}, {"CPF_CNPJ", "X-99"}, {"UF", "EX"}, {"INDICADOR_IE", 9}},
            {{"ID_ENTIDADE", 320}, {"NOME", "João Produtor"}, {"CPF_CNPJ", "123.456.789-09"}, {"UF", "MG"},
             {"CODIGO_MUNICIPIO", "3106200"}}});
  // The trailer is reached in steps: invoice, outgoing note 600, load list 70, then its master 71,
  // because 70 is marked as a transfer. The expected plate is the second trailer of 71, not the
  // rbx-1a11 of list 70.
  fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 70}, {"PLACA_CARRETA1", "rbx-1a11"}, {"TRANSBORDO_CARGA", 1},
                                   {"SEQUENCIAL_ROMANEIO_MESTRE", 71}},
                                  {{"SEQUENCIAL_ROMANEIO", 71}, {"PLACA_CARRETA1", "mst 2b22"}, {"PLACA_CARRETA2", "car.3c33"}}});
  fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 600}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 70}}});
  // The same plate is written car.3c33 in the load list and CAR-3C33 here. Both reduce to CAR3C33,
  // and only if they match after that does the state PR reach UF_X24.
  fx->Seed("KORVA_FRO.EQUIPAMENTO", {{{"CODIGO_EQUIPAMENTO", 1}, {"PLACA", "CAR-3C33"}, {"UF", "PR"}}});
  struct Caso {
    const char* nome;
    testkit::Row nota;
    const char* parametro;  // SQL run before
    std::vector<std::string> presentes, ausentes;
  };
  // The natural-person issuer needs series 920 because the build refuses such an issuer outside
  // 920 to 969. Its document keeps the digits of the fixture's company, so the case checks which
  // field carries the number, not how long it is. The last two cases share the same vehicle data
  // and differ only in the parameter that suppresses it.
  const Caso casos[] = {
      {"foreign recipient", {{"ID_ENTIDADE_DEST", 310}}, "",
       {"CNPJ_E02=", "IDESTRANGEIRO_E03A=X-99", "IDDEST_B11A=3", "INDFINAL_B25A=1"}, {"CPF_E03=X99"}},
      {"natural person in another state", {{"ID_ENTIDADE_DEST", 320}}, "",
       {"CPF_E03=12345678909", "IDDEST_B11A=2"}, {"CNPJ_E02=12345678909"}},
      {"homologation", {}, "UPDATE KORVA_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 2",
       {"XNOME_E04=NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL", "TPAMB_B24=2"}, {}},
      {"simplified issuer without code 900", {}, "UPDATE KORVA_FIS.EMPRESA SET REGIME_TRIBUTARIO = 1",
       {"VBC_W03=0", "VICMS_W04=0", "CRT_C21=1"}, {"VBC_W03=1500.50"}},
      {"natural-person issuer", {{"SERIE", "920"}}, "UPDATE KORVA_FIS.EMPRESA SET TIPO_PESSOA = 'F'",
       {"CPF_C02A=12345678000199"}, {"CNPJ_C02=12345678000199"}},
      {"trailer of the master load list", {{"SEQUENCIAL_NOTA", 600}, {"PLACA_VEICULO", "AAA-0000"}}, "",
       {"PLACA_X19=AAA0000", "PLACA_X23=CAR3C33", "UF_X24=PR"}, {}},
      {"no vehicle across municipalities", {{"SEQUENCIAL_NOTA", 600}, {"PLACA_VEICULO", "AAA-0000"}},
       "UPDATE KORVA_VEN.PARAMETROS SET NAO_ENVIAR_TRANSP_OP_INTERMUN = 1", {}, {"PLACA_X19=AAA0000", "PLACA_X23=CAR3C33"}},
  };
  // Each case gets its own invoice and, through id * 10, its own item, since the rows of earlier
  // cases stay in the tables.
  int id = 10;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The update must come before the build, which reads the parameters; an empty string means
    // that the case needs none.
    if (*c.parametro) fx->Exec(c.parametro);
    SeedNFe(id, c.nota);
    SeedItem(id * 10, id, 1);
    nf::edoc::TNFe nfe = Texto(id);
    for (const auto& l : c.presentes) EXPECT_TRUE(Tem(nfe.NFe, l)) << l;
    for (const auto& l : c.ausentes) EXPECT_FALSE(Tem(nfe.NFe, l)) << l;
    ++id;
    // Each case starts from the company as the fixture left it.
    fx->Exec("UPDATE KORVA_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1");
    // The updates of the cases have no WHERE and would otherwise carry over. A new case that
    // changes another parameter needs its reset here too.
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET REGIME_TRIBUTARIO = 3, TIPO_PESSOA = 'J'");
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET NAO_ENVIAR_TRANSP_OP_INTERMUN = 0");
  }
}

// The negative side of the complete invoice: a plain item and header, with rows that look like
// groups but must not open one.
TEST_F(NFeTest, GroupsAppearOnlyWithTheirRows) {
  SeedNFe(10);
  SeedItem(101, 10, 1);
  // Additions without a declaration send no DI and no ADI.
  fx->Seed("KORVA_NFE.ITEM_NOTA_DI_ADICAO", {{{"ID_ITEM_NOTA_DI_ADICAO", 1}, {"ID_ITEM_NOTA", 101}, {"NUMERO_ADICAO", 1}}});
  // Instalments of zero value make no billing group at all.
  fx->Seed("KORVA_NFE.NOTA_FISCAL_DUPLICATA", {{{"ID_NOTA_FISCAL_DUPLICATA", 1}, {"ID_NOTA_FISCAL", 10},
                                                {"NUMERO_DUPLICATA", 1}, {"VALOR", 0}}});
  nf::edoc::TNFe nfe = Texto(10);
  for (const char* l : {"INCLUIRPARTE=DI", "INCLUIRPARTE=ADI", "INCLUIRCOBRANCA", "INCLUIRPARTE=detExport",
                        "INCLUIRPARTE=LA18", "INCLUIRPARTE=Nref", "INCLUIRPARTE=AUTXML", "EmailDestinatario="})
    EXPECT_FALSE(Tem(nfe.NFe, l)) << l;
  // rfind with position 0 finds the prefix only at the start of the line. This catches an e-mail
  // line with an address as well, which the whole-line search above would miss.
  for (const auto& l : nfe.NFe) EXPECT_NE(l.rfind("Email", 0), 0u) << l;
  EXPECT_EQ(nfe.NFe[0], "INCLUIR");
  EXPECT_EQ(nfe.NFe[nfe.NFe.Count() - 1], "SALVAR");
}

// With FORMA_PGTO_SEFAZ null, payment code 03 has to come from the order's collection type, CT.
// The brand and the authorisation come from the transaction with the highest id: for invoice 10,
// row 101 wins over the older VISA row 100.
TEST_F(NFeTest, CardPaymentTakesTheBrandOfTheLatestTransaction) {
  fx->Seed("KORVA_FIN.ESPECIE_COBRANCA", {{{"ID_ESPECIE_COBRANCA", 5}, {"TIPO", "CT"}, {"DESCRICAO", "Cartão"},
                                           {"CNPJ_CREDENCIADORA", "01.027.058/0001-91"}}});
  struct Caso {
    const char* bandeira;
    const char* codigo;
  };
  int id = 10;
  // The brands are given in mixed and upper case, and a name that is not recognised falls back to
  // 99 instead of stopping the build.
  for (const Caso& c : {Caso{"Elo", "06"}, Caso{"MASTERCARD", "02"}, Caso{"Bandeira Nova", "99"}}) {
    SCOPED_TRACE(c.bandeira);
    int pedido = 900 + id;
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_EMPRESA", 1}, {"ID_ESPECIE_COBRANCA", 5}}});
    fx->Seed("KORVA_VEN.HISTORICO_TRANSACAO_CARTAO",
             {{{"ID_HISTORICO_TRANSACAO_CARTAO", id * 10}, {"SEQUENCIAL_PEDIDO", pedido}, {"BANDEIRA", "VISA"},
               {"CODIGO_AUTORIZACAO", "OLD"}},
              {{"ID_HISTORICO_TRANSACAO_CARTAO", id * 10 + 1}, {"SEQUENCIAL_PEDIDO", pedido}, {"BANDEIRA", c.bandeira},
               {"CODIGO_AUTORIZACAO", "A1B2"}}});
    SeedNFe(id, {{"SEQUENCIAL_PEDIDO", pedido}, {"FORMA_PGTO_SEFAZ", core::Variant::Null()}});
    SeedItem(id * 10, id, 1);
    nf::edoc::TNFe nfe = Texto(id);
    // Compares the whole block, so an additional line fails too. The acquirer's CNPJ seeded above,
    // for instance, is not expected among these lines.
    EXPECT_EQ(Bloco(nfe.NFe, "INCLUIRPARTE=YA", "SALVARPARTE=YA"),
              (std::vector<std::string>{"TPAG_YA02=03", "VPAG_YA03=1500.50", "TPINTEGRA_YA04A=1",
                                        std::string("TBAND_YA06=") + c.codigo, "CAUT_YA07=A1B2", "VTROCO_YA09=0.00"}));
    ++id;
  }
}

// The invoice asks for the intermediary in each case. Only the date of the note decides, and it
// governs the header indicator and the YB group together.
TEST_F(NFeTest, IntermediaryIndicatorGoesOnlyWhileItsNoteIsInForce) {
  fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO", {{{"ID_CATEGORIA_PEDIDO", 1}, {"CNPJ_INTERMEDIADOR", "10.200.300/0001-40"},
                                           {"IDENTIFICACAO_PERFIL", "loja-modelo"}}});
  fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 900}, {"CODIGO_EMPRESA", 1}, {"ID_CATEGORIA_PEDIDO", 1}}});
  struct Caso {
    const char* nome;
    double inicio;  // days from today; 0 means no note
    bool linha, yb;
  };
  // Dates count in days, so adding `inicio` moves the start of the note: -30 gives 31 January
  // 2026, already in force, and 1 gives 3 March, a day too late.
  const core::TDateTime hoje = core::EncodeDate(2026, 3, 2);
  const Caso casos[] = {{"in force", -30, true, true}, {"from tomorrow", 1, false, false}, {"no date", 0, false, false}};
  int id = 10;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Without this the note in force from the first case would still be found by the later ones.
    fx->Exec("DELETE FROM KORVA_PDV.NOTA_TECNICA");
    if (c.inicio != 0) SeedDate(*fx, "2020.006", "1.00", hoje + c.inicio);
    SeedNFe(id, {{"SEQUENCIAL_PEDIDO", 900}, {"INDICADOR_INTERMEDIADOR", 1}});
    SeedItem(id * 10, id, 1);
    nf::edoc::TNFe nfe = Texto(id);
    EXPECT_EQ(Tem(nfe.NFe, "INDINTERMED_B25C=1"), c.linha);
    EXPECT_EQ(Tem(nfe.NFe, "INCLUIRPARTE=YB"), c.yb);
    if (c.yb) {
      EXPECT_EQ(Bloco(nfe.NFe, "INCLUIRPARTE=YB", "SALVARPARTE=YB"),
                (std::vector<std::string>{"CNPJ_YB02=10.200.300/0001-40", "IDCADINTTRAN_YB03=loja-modelo"}));
    }
    ++id;
  }
}

TEST_F(NFeTest, NewPaymentCodesBeforeTheirDateSendTheInvoiceBackToTyping) {
  SeedDate(*fx, "2020.006", "1.00", core::EncodeDate(2026, 4, 1) + core::EncodeTime(0, 0, 0, 0));
  // Starts as P so that the D read at the end can only come from the refused build.
  SeedNFe(10, {{"FORMA_PGTO_SEFAZ", "17"}, {"SITUACAO", "P"}});
  SeedItem(101, 10, 1);
  // The exception carries only a generic text; the reason for the user goes to the form's log,
  // checked next.
  EXPECT_EQ(testkit::Raised<core::EAbort>([&] { Texto(10); }), "Operation aborted");
  // A log entry is text, colour and style joined by bars. The comparison with a one-element list
  // also requires that nothing else was logged.
  EXPECT_EQ(Log(*nf::edoc::F_eDoc), std::vector<std::string>{
                     "Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia "
                     "01/04/2026 para o ambiente de Produção.|vermelho|negrito"});
  EXPECT_EQ(fx->Scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10").AsString(), "D");
}

// Each refusal is compared by its full text, and none may leave a stored copy. The environment
// variable is cleared and the configuration directory is pointed at a path not expected to exist,
// so that a CSRT set up on the machine running the tests cannot satisfy the last case.
TEST_F(NFeTest, BuildChecksRefuseWithTheirMessages) {
  fx->Seed("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", {{{"SEQUENCIAL_CATEGORIA_ENTRADA", 12}, {"DESCRICAO", "COMPRA DE GADO"},
                                                 {"ATUALIZA_ESTOQUE_ENTRADA", "N"}}});
  struct Caso {
    const char* nome;
    testkit::Row nota;
    const char* antes;
    std::string erro;
  };
  // The hidden invoice keeps the fixture's key and still gets the message of a missing one:
  // VISUALIZAR 0 is treated like having no key. The updates in this table are not undone between
  // cases, so one appended at the end runs with the company still set to F.
  const Caso casos[] = {
      {"no key", {{"CHAVE_ACESSO", core::Variant::Null()}}, "",
       "Atenção! A Chave de acesso não foi gerada corretamente!"},
      {"hidden invoice", {{"VISUALIZAR", 0}}, "", "Atenção! A Chave de acesso não foi gerada corretamente!"},
      {"entry category without reversal", {{"TIPO_DOCUMENTO", 0}, {"ORIGEM", "ES"}, {"CATEGORIA", 12}}, "",
       "Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de Estorno(Saída) na "
       "Categoria da Nota!\rCategoria de Entrada: 12-COMPRA DE GADO"},
      {"natural person outside 920-969", {{"SERIE", "1"}}, "UPDATE KORVA_FIS.EMPRESA SET TIPO_PESSOA = 'F'",
       "Atenção! Série 1 não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série entre "
       "920 e 969"},
      {"hash without CSRT", {}, "UPDATE KORVA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1",
       "O CSRT do responsável técnico não está configurado (NF_EDOC_CSRT)."},
  };
  ::unsetenv("NF_EDOC_CSRT");
  ::setenv("XDG_CONFIG_HOME", "/nonexistent-notasfiscais-config", 1);
  int id = 10;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    if (*c.antes) fx->Exec(c.antes);
    SeedNFe(id, c.nota);
    SeedItem(id * 10, id, 1);
    EXPECT_EQ(testkit::Raised([&] { Texto(id); }), c.erro);
    // The column must still be null, which shows that the checks come before the text is stored.
    EXPECT_TRUE(fx->Scalar("SELECT ARQUIVO_TX2 FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " +
                           std::to_string(id)).IsNull());
    ++id;
  }
}

TEST_F(NFeTest, TechnicianHashFollowsThePublishedExampleAndGoesWithItsNote) {
  // The example of the technical note: CSRT and key give this hash.
  EXPECT_EQ(nf::edoc::hashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", "41180678393592000146558900000006041028190697"),
            "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
  ::setenv("NF_EDOC_CSRT", "CSRT-TESTE-123", 1);
  fx->Exec("UPDATE KORVA_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1, ID_CSRT_RESP_TECNICO = '01'");
  // The note has been in force since 1 January, before the invoice's date in March, so the hash
  // fields may go out.
  SeedDate(*fx, "2020.005", "1.20", core::EncodeDate(2026, 1, 1));
  SeedNFe(10);
  SeedItem(101, 10, 1);
  // The CSRT is read during the build, which is why the variable is set before this call and can
  // be cleared right after it.
  nf::edoc::TNFe nfe = Texto(10);
  ::unsetenv("NF_EDOC_CSRT");
  EXPECT_TRUE(Tem(nfe.NFe, "IDCSRT_ZD08=01"));
  EXPECT_TRUE(Tem(nfe.NFe, "HASHCSRT_ZD09=" + nf::edoc::hashCSRT("CSRT-TESTE-123", ChaveNFe(1010))));
  // The check above calls hashCSRT on both sides and would follow any change in it. This literal
  // result, for a key written out in full, does not.
  EXPECT_EQ(nf::edoc::hashCSRT("CSRT-TESTE-123", "35260312345678000199550010000010101000000109"),
            "FmUG+3+kdj7un+CKWqmedHvbpoQ=");
}

}  // namespace
}  // namespace edoctest
