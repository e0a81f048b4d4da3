// The TX2 writer, the batch envelope and the CT-e document references, read
// from real queries of the embedded database.
#include "edoc/TX2.h"

#include <gtest/gtest.h>

#include "edoc/ClienteEDoc.h"
#include "edoc/tests/EdocFixture.h"
#include "platform/db/Query.h"
#include "peers/DocumentManagerServer.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::adicionarTagsTX2;

// Adds to the shared fixture a helper that runs SQL on the embedded database, so the writer meets
// column names and nulls as a real query delivers them.
class TX2Test : public EdocTest {
protected:
  // The lines the writer appends for the first row of `sql` with binds.
  std::string Escreve(const std::string& sql, const std::vector<std::pair<std::string, core::Variant>>& binds = {}) {
    // The SQL text goes in before the binds because the parameters are looked up by the names it
    // contains. Opening the query places it on the first row, the one the writer turns into lines.
    db::TQuery q;
    q.Name = "Q_Tags";
    q.SetDatabaseName("Data_Base");
    q.SQL.SetText(sql);
    for (const auto& [n, v] : binds) q.ParamByName(n).SetValue(v);
    q.Open();
    core::TStringList linhas;
    adicionarTagsTX2(linhas, q);
    return linhas.Text();
  }
};

// The last column is the key and is never written, so a query with a single column gives nothing.
// That is why the other cases end in a column such as `0 chave`; a tag query without it would lose
// its last field.
TEST_F(TX2Test, WriterTurnsTheRowIntoFieldLines) {
  struct Case {
    const char* name;
    std::string sql;
    std::vector<std::pair<std::string, core::Variant>> binds;
    std::string linhas;
  };
  // Unquoted aliases come back in upper case, quoted ones as typed. A null column is left out, but
  // one holding only blanks still writes its name and sign. Lines inside a value are trimmed one
  // by one and joined by a blank, empty ones included: a, nothing and b become "a  b" with two
  // blanks.
  const std::vector<Case> cases = {
      {"one column writes nothing", "SELECT 'x' tpNF_B11 FROM DUAL", {}, ""},
      {"two columns write only the first", "SELECT '1' tpNF_B11, 99 chave FROM DUAL", {}, "TPNF_B11=1\r\n"},
      {"names as the database reports them", "SELECT 'a' cProd_I02, 'b' \"xProd_I04\", 0 chave FROM DUAL", {},
       "CPROD_I02=a\r\nxProd_I04=b\r\n"},
      {"multi-line value joined by single blanks",
       "SELECT :V infCpl_Z03, 0 chave FROM DUAL",
       {{"V", core::Variant(std::string("  Pedido 12  \r\n\tLote 7\t\nEntrega \r amanhã  "))}},
       "INFCPL_Z03=Pedido 12 Lote 7 Entrega amanhã\r\n"},
      {"blank lines inside a value", "SELECT :V X_1, 0 chave FROM DUAL",
       {{"V", core::Variant(std::string("a\r\n\r\nb"))}}, "X_1=a  b\r\n"},
      {"blanks only writes the name and the sign", "SELECT '   ' cEAN_I03, 0 chave FROM DUAL", {}, "CEAN_I03=\r\n"},
      {"null columns write nothing", "SELECT NULL A_1, '' B_2, 'c' C_3, 0 chave FROM DUAL", {}, "C_3=c\r\n"},
      {"the key is never written even when it is text",
       "SELECT 'v' A_1, 'chave' chave FROM DUAL", {}, "A_1=v\r\n"},
      {"numbers as the query formats them",
       "SELECT TO_CHAR(12.5, 'FM9999990.00') vProd_I11, 3 nItem_H02, 0 chave FROM DUAL", {},
       "VPROD_I11=12.50\r\nNITEM_H02=3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Escreve(c.sql, c.binds), c.linhas);
  }
}

// Runs the second writer on a query bound to DBXConnection by name, and checks that it follows the
// same rules: blanks keep the name and sign, and the last column is dropped.
TEST_F(TX2Test, PointOfSaleWriterReadsTheSecondConnection) {
  auto segunda = fx->OpenSecondSession();
  db::TDatabase pdv("DBXConnection");
  // The hook supplies a second session of the embedded database, so opening this connection needs
  // no point-of-sale server.
  pdv.ConnectionFactoryHook = [segunda](db::TDatabase&) { return segunda; };
  pdv.Open();
  fx->Seed("KORVA_PDV.CUPOM", {{{"ID_CUPOM", 5}, {"SITUACAO", "A"}}});
  db::TQuery q;
  q.SetDatabaseName("DBXConnection");
  q.SQL.SetText("SELECT SITUACAO situacao_B01, ' ' vazio_B02, ID_CUPOM chave FROM KORVA_PDV.CUPOM");
  q.Open();
  core::TStringList linhas;
  nf::edoc::adicionarTagsTX2FD(linhas, q);
  EXPECT_EQ(linhas.Text(), "SITUACAO_B01=A\r\nVAZIO_B02=\r\n");
  q.Close();
  pdv.Close();
}

// The number is returned and also written as the first line of the list. Two calls must give
// consecutive values, since each draws from the sequence.
TEST_F(TX2Test, BatchNumbersComeFromTheSequence) {
  core::TStringList a, b;
  EXPECT_EQ(nf::edoc::gerarNumeroLote(a), 1);
  EXPECT_EQ(nf::edoc::gerarNumeroLote(b), 2);
  EXPECT_EQ(a.Text(), "NumLote=1\r\n");
  EXPECT_EQ(b.Text(), "NumLote=2\r\n");
  // With the sequence gone the call has to fail with its own message instead of returning a
  // number.
  fx->Exec("DROP SEQUENCE KORVA_NFE.SQ_NUMERO_LOTE");
  EXPECT_EQ(testkit::Raised([] {
              core::TStringList c;
              nf::edoc::gerarNumeroLote(c);
            }),
            "Sequence KORVA_NFE.SQ_NUMERO_LOTE não existe!");
}

// The smallest invoice these tests need. The product line has to stay at index 4, where the
// manager test reads it back.
core::TStringList Nota(const std::string& chave, const std::string& produto) {
  core::TStringList l;
  for (const auto& s : {std::string("INCLUIR"), "ID_A03=NFe" + chave, std::string("NNF_B08=1"),
                        std::string("INCLUIRITEM"), "XPROD_I04=" + produto, std::string("SALVARITEM"),
                        std::string("SALVAR")})
    l.Add(s);
  return l;
}

// The invoices are passed as n2, n1, against the order of their keys, so the expected text proves
// that the batch keeps the caller's order. The number and format lines appear once, ahead of both
// invoices.
TEST_F(TX2Test, TwoInvoiceBatchIsOneTextInSelectionOrder) {
  const std::string k1 = "35261212345678000199550010000000011000000010";
  const std::string k2 = "35261212345678000199550010000000021000000026";
  core::TStringList n1 = Nota(k1, "Picanha"), n2 = Nota(k2, "Alcatra");
  int64_t lote = 0;
  core::TStringList texto = nf::edoc::montarLoteTX2({&n2, &n1}, false, &lote);
  EXPECT_EQ(lote, 1);
  EXPECT_EQ(nf::edoc::TextoTX2(texto),
            "NumLote=1\r\nFormato=tx2\r\n"
            "INCLUIR\r\nID_A03=NFe" + k2 + "\r\nNNF_B08=1\r\nINCLUIRITEM\r\nXPROD_I04=Alcatra\r\nSALVARITEM\r\nSALVAR\r\n"
            "INCLUIR\r\nID_A03=NFe" + k1 + "\r\nNNF_B08=1\r\nINCLUIRITEM\r\nXPROD_I04=Picanha\r\nSALVARITEM\r\nSALVAR\r\n");

  // A resend draws a new number, 2 here, and differs from a first sending by its closing line,
  // which must come after the last invoice.
  core::TStringList reenvio = nf::edoc::montarLoteTX2({&n1}, true);
  EXPECT_EQ(reenvio[0], "NumLote=2");
  EXPECT_EQ(reenvio[reenvio.Count() - 1], "ignorarmodo=true");
  EXPECT_EQ(nf::edoc::TextoTX2(core::TStringList()), "");
}

// Sends a batch through the real client to a manager running inside the test, then checks it from
// both ends: the client's query and the documents the manager kept.
TEST_F(TX2Test, BatchTextReachesTheManagerAsTwoDocuments) {
  peers::DocumentManagerServer manager({"12345678000199", "GRUPO1", "admin", "s3nh@"});
  manager.Start();
  fx->Seed("KORVA_FIS.EMPRESA", {{{"CODIGO_EMPRESA", 1}, {"CGC", "12345678000199"}, {"UF", "SP"}}});
  // The port is known only once the manager has started, so this row cannot be seeded earlier.
  // Group and user have to agree with those given to the manager above.
  fx->Seed("KORVA_NFE.PARAMETROS", {{{"CODIGO_EMPRESA", 1}, {"EDOC_USUARIO", "admin"}, {"EDOC_HOST", "127.0.0.1"},
                                     {"EDOC_PORTA", std::to_string(manager.Port())}, {"EDOC_GRUPO", "GRUPO1"},
                                     {"EDOC_SENHA", "s3nh@"}, {"EDOC_DELIMITADOR", "|"}}});
  const std::string k1 = "35261212345678000199550010000000011000000010";
  const std::string k2 = "35261212345678000199550010000000021000000026";
  {
    // The block ends the client's life before the manager is stopped.
    nf::edoc::TClienteEDoc cliente;
    cliente.Configurar(1, core::Variant::Null());
    // The ampersand and the second equals sign would break a request or a field line that was not
    // encoded or split properly; both must arrive unchanged.
    core::TStringList n1 = Nota(k1, "Costela & cupim"), n2 = Nota(k2, "Fraldinha=1kg");
    int64_t lote = 0;
    std::string reply = cliente.EnviarArquivo("nfe", nf::edoc::TextoTX2(nf::edoc::montarLoteTX2({&n1, &n2}, false, &lote)));
    cliente.validaException(reply);
    std::string consulta = cliente.Get("nfe", "consulta", {{"Campos", "chave,situacao"}, {"Visao", "TspdNFe"},
                                                           {"Filtro", "lote=" + std::to_string(lote)}});
    // Fields are separated by the configured delimiter and rows by CR LF, with none after the last
    // row.
    EXPECT_EQ(consulta, k1 + "|AUTORIZADA\r\n" + k2 + "|AUTORIZADA");
  }
  auto docs = manager.Documents();
  // An assertion that ends the test, because the lines below index into the list.
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].Lote, "1");
  EXPECT_EQ(docs[0].Tx2[4], "XPROD_I04=Costela & cupim");
  EXPECT_EQ(docs[1].Tx2[4], "XPROD_I04=Fraldinha=1kg");
  manager.Stop();
}

// The model selects the block: 55 sends only the access key, 01 the full set of values and 99 the
// generic one. Document 4 belongs to another CT-e, so its key "outro" must not appear.
TEST_F(TX2Test, CTeDocumentReferencesFollowTheirModels) {
  fx->Seed("KORVA_FIS.CTE_DOCUMENTO",
           {{{"ID_CTE_DOCUMENTO", 1}, {"ID_CTE", 40}, {"MODELO", "55"},
             {"CHAVE_ACESSO", "35261212345678000199550010000000011000000010"}},
            {{"ID_CTE_DOCUMENTO", 2}, {"ID_CTE", 40}, {"MODELO", "01"}, {"SERIE", "1"},
             {"NUMERO_DOCUMENTO", "321"}, {"DATA_EMISSAO", core::EncodeDate(2026, 3, 1)},
             {"VALOR_BASE_ICMS", 100.0}, {"VALOR_ICMS", 12.0}, {"VALOR_PRODUTOS", 100.0},
             {"VALOR_DOCUMENTO", 100.5}, {"CFOP", "5101"}},
            {{"ID_CTE_DOCUMENTO", 3}, {"ID_CTE", 40}, {"MODELO", "99"}, {"NUMERO_DOCUMENTO", "A-9"},
             {"DATA_EMISSAO", core::EncodeDate(2026, 3, 2)}, {"VALOR_DOCUMENTO", 7.0}},
            {{"ID_CTE_DOCUMENTO", 4}, {"ID_CTE", 41}, {"MODELO", "55"}, {"CHAVE_ACESSO", "outro"}}});
  nf::edoc::TCTe cte;
  cte.id_cte = 40;
  nf::edoc::montarDocumentosTX2CTe(cte);
  // The 01 row has no substitution values and still sends both as 0.00.
  EXPECT_EQ(cte.CTe.Text(),
            "incluirInfNFe\r\nCHAVE_156=35261212345678000199550010000000011000000010\r\nsalvarInfNFe\r\n"
            "incluirInfNF\r\nMOD_605=01\r\nSERIE_132=1\r\nNDOC_133=321\r\nDEMI_134=2026-03-01\r\n"
            "VBC_135=100.00\r\nVICMS_136=12.00\r\nVBCST_137=0.00\r\nVST_138=0.00\r\nVPROD_139=100.00\r\n"
            "VNF_140=100.50\r\nNCFOP_141=5101\r\nsalvarInfNF\r\n"
            "incluirInfOutros\r\nTPDOC_159=99\r\nDESCOUTROS_160=Outros\r\nNDOC_161=A-9\r\nDEMI_162=2026-03-02\r\n"
            "VDOCFISC_163=7.00\r\nsalvarInfOutros\r\n");

  // A CT-e without documents adds no lines at all, not even empty blocks.
  nf::edoc::TCTe vazio;
  vazio.id_cte = 99;
  nf::edoc::montarDocumentosTX2CTe(vazio);
  EXPECT_EQ(vazio.CTe.Count(), 0);
}

}  // namespace
}  // namespace edoctest
