// The manager's documents button on the invoices, with a recording stand-in
// for the bank-slip services: the remittance type's roads, the duplicata
// query chosen per company and load list, the duplicata layouts, the
// selection check that refuses and clears the run's key lists, the slips,
// the return voucher and the clients' pending stubs (read back as page text).
#include <gtest/gtest.h>

#include "edoc/tests/NFeFixture.h"
#include "host/SchemaLoader.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace edoctest {
namespace {

using nf::edoc::IImpressaoBoleto;
using nf::edoc::TF_eDoc;
using nf::edoc::TOperacaoBoleto;
using testkit::UiDriver;
using Textos = std::vector<std::string>;

// What the slip form and the registration client were asked.
class Boletos : public nf::edoc::IServicosBoletos {
public:
  // Keeps a reference to the fixture's own list, so this object must not be used after the fixture
  // is gone. TearDown puts the former services back for that reason.
  explicit Boletos(Textos& chamadas) : chamadas_(chamadas) {}
  // The slip form writes to the same list as the service that makes it, so calls to either appear
  // in one sequence and a test can compare their order as well as their arguments.
  class Tela : public IImpressaoBoleto {
  public:
    explicit Tela(Textos& c) : c_(c) {}
    // The release is logged like a call, so an expected list that ends in "liberada" also proves
    // that the form was let go, even when the run stops early or throws.
    ~Tela() override { c_.push_back("liberada"); }
    void SetEmpresa(double e) override { c_.push_back("Empresa " + core::FormatFloat("0", e)); }
    void SetEnviaBoletoApenasSeNaoExistir(bool b) override {
      c_.push_back(std::string("EnviaBoletoApenasSeNaoExistir ") + (b ? "true" : "false"));
    }
    // Keys 7 and 9 are read while the call runs, because the run empties its key lists before it
    // ends and nothing would be left to look at afterwards. An operation other than opVisualizar
    // is logged as "?", which makes the comparison fail.
    bool GerenciarGeracaoBoleto(TOperacaoBoleto op, bool enviar, bool linha) override {
      c_.push_back(std::string("GerenciarGeracaoBoleto ") + (op == TOperacaoBoleto::opVisualizar ? "opVisualizar" : "?") +
                   (enviar ? " true" : " false") + (linha ? " true" : " false") + " [7:" + Chave(7) + "] [9:" +
                   Chave(9) + "]");
      return true;
    }
    // Logs key 8 as it stands at the call. For invoice 11 that gives "[8:511]", the key of the
    // sale note and not the invoice's own id.
    bool VisualizarDuplicata() override {
      c_.push_back("VisualizarDuplicata [8:" + Chave(8) + "]");
      return true;
    }

  private:
    Textos& c_;
  };
  // Ownership passes to the caller, so the moment "liberada" is logged depends on how long the
  // manager keeps the form.
  std::unique_ptr<IImpressaoBoleto> CriarImpressaoBoleto() override {
    chamadas_.push_back("CriarImpressaoBoleto");
    return std::make_unique<Tela>(chamadas_);
  }
  // Walks the whole dataset to log which receivables were handed over, for example
  // "IncluirBoletosPlugBoleto 7001". The cursor is left at the end, so a caller that reads the
  // dataset afterwards has to position it again.
  void IncluirBoletosPlugBoleto(db::TDataSet& b, db::TDataSet&, ui::TRichEdit&) override {
    std::string s = "IncluirBoletosPlugBoleto";
    for (b.First(); !b.Eof(); b.Next()) s += " " + b.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsString();
    chamadas_.push_back(s);
  }
  void BaixarBoletoPlugBoleto(db::TDataSet&, const std::string&, const std::string&, const std::string&) override {
    chamadas_.push_back("BaixarBoletoPlugBoleto");
  }
  void SolicitarImpressaoBoletosPlugBoleto(db::TDataSet&, const std::string& acao, const std::string&,
                                           const std::string&) override {
    chamadas_.push_back("SolicitarImpressaoBoletosPlugBoleto " + acao);
  }

private:
  Textos& chamadas_;
};

class DocumentosTest : public NFeTest {
protected:
  // The base SetUp has to come first, since it creates the database that the later lines load and
  // seed. The rows form one chain: account 20 belongs to agency 3 of bank 341, and both charging
  // species are homologated for that account.
  void SetUp() override {
    NFeTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_VEN_VENDA_FORMULARIO"});
    // The setter hands back the services installed before, which are kept so that TearDown can
    // restore them.
    boletosAntes = nf::edoc::SetServicosBoletos(std::make_shared<Boletos>(chamadas));
    // Replaces the preview window: the report is prepared and its page text stored as "name:
    // text", with a form feed after each page. Previsto later finds an entry by that leading name.
    report::SetPreviewHandler([this](report::TReport& r) {
      std::string t;
      for (const auto& p : r.Prepare().Pages) t += p.Text() + "\f";
      previstos.push_back(r.Name + ": " + t);
    });
    fx->Exec("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_DUPLICATA = 'padrao'");
    fx->Seed("KORVA_FIN.BANCO", {{{"CODIGO_BANCO", 341}, {"NOME", "Itaú"}}});
    fx->Seed("KORVA_FIN.AGENCIA", {{{"SEQUENCIAL_AGENCIA", 3}, {"CODIGO_BANCO", 341}, {"CODIGO_AGENCIA", "0123"}}});
    fx->Seed("KORVA_FIN.CONTA_CORRENTE", {{{"SEQUENCIAL_CONTA_CORRENTE", 20}, {"SEQUENCIAL_AGENCIA", 3},
                                           {"NUMERO_CONTA", "12345"}, {"DIGITO_CONTA", "6"}, {"NUMERO_BOLETO", 100}}});
    fx->Seed("KORVA_FIN.PARAMETROS", {{{"CODIGO_EMPRESA", 1}, {"SEQ_CONTA_CORRENTE_DEFAULT", 20}}});
    // Species 3 is charged by slip and species 4 by duplicata. Only species 4 has the "O" setting,
    // which makes the duplicata show the original due date.
    fx->Seed("KORVA_FIN.ESPECIE_COBRANCA",
             {{{"ID_ESPECIE_COBRANCA", 3}, {"DESCRICAO", "Boleto"}, {"TIPO", "CO"}},
              {{"ID_ESPECIE_COBRANCA", 4}, {"DESCRICAO", "Duplicata"}, {"TIPO", "CA"},
               {"IMPRESSAO_VENCIMENTO_FAT", "O"}}});
    fx->Seed("KORVA_FIN.HOMOLOGACAO_BOLETO", {{{"ID_HOMOLOGACAO_BOLETO", 1}, {"ID_ESPECIE_COBRANCA", 3},
                                               {"SEQUENCIAL_CONTA_CORRENTE", 20}, {"HOMOLOGADO", 1}},
                                              {{"ID_HOMOLOGACAO_BOLETO", 2}, {"ID_ESPECIE_COBRANCA", 4},
                                               {"SEQUENCIAL_CONTA_CORRENTE", 20}, {"HOMOLOGADO", 1}}});
    fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 77}, {"CODIGO_EMPRESA", 1}, {"ID_TRANSPORTADORA", 40}}});
    // Both orders sit on load list 77 and belong to the same client; only 901 names a charging
    // species. Sharing the load list matters where a query is chosen by looking at its orders.
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 3001},
                                   {"SEQUENCIAL_ROMANEIO", 77}},
                                  {{"SEQUENCIAL_PEDIDO", 901}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 3001},
                                   {"SEQUENCIAL_ROMANEIO", 77}, {"ID_ESPECIE_COBRANCA", 4}}});
  }
  // The preview handler captures this fixture and the recorder refers to its list, so both are
  // taken out before the base class tears down and the object is destroyed.
  void TearDown() override {
    TF_eDoc::SetProcuraExportacaoDuplicata(nullptr);
    report::SetPreviewHandler(nullptr);
    nf::edoc::SetServicosBoletos(boletosAntes);
    NFeTest::TearDown();
  }
  std::shared_ptr<nf::edoc::IServicosBoletos> boletosAntes;
  // Invoice `id` (note 500 + id, number 7000 + id) of order `pedido` on load
  // list 77; order 900 is charged by slip, 901 by duplicata.
  void Nota(int id, const std::string& situacao = "A", int pedido = 900) {
    SeedNFe(id, {{"SEQUENCIAL_NOTA", 500 + id}, {"SITUACAO", situacao}, {"SEQUENCIAL_PEDIDO", pedido},
                 {"NUMERO_DOCUMENTO", 7000 + id}, {"FORMA_EMISSAO", 1}});
    SeedItem(id * 10, id, 1);
    // The sale note carries the key 500 + id that the invoice names in SEQUENCIAL_NOTA, which is
    // what joins the two. Invoice 11 therefore has note 511 and number 7011.
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id}, {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_PEDIDO", pedido}, {"SEQUENCIAL_ROMANEIO", 77},
                                       {"CODIGO_CLIENTE", 3001}, {"NOTA_SAIDA", 7000 + id}, {"VALOR_TOTAL", 1500.5},
                                       {"SITUACAO", "I"}, {"ORIGEM", "A"},
                                       {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2))}}});
  }
  // `nota` is the sale note's key, such as 511, not the invoice id. The two due dates differ on
  // purpose, 10 April and 1 April 2026, so a test can tell which one was printed. Columns in
  // `extra` are appended, not merged, so they should not repeat one already in the row.
  void Titulo(int id, int nota, int especie, const testkit::Row& extra = {}) {
    testkit::Row row = {{"SEQUENCIAL_TITULO_RECEBER", id}, {"CODIGO_EMPRESA", 1}, {"NOTA_SAIDA", nota},
                        {"VALOR", 750.25}, {"ID_ESPECIE_COBRANCA", especie}, {"SEQUENCIAL_CONTA_CORRENTE", 20},
                        {"CODIGO_CLIENTE", 3001},
                        {"DATA_VENCIMENTO", core::Variant::FromDate(core::EncodeDate(2026, 4, 10))},
                        {"DATA_VENCIMENTO_ORIGINAL", core::Variant::FromDate(core::EncodeDate(2026, 4, 1))}};
    for (const auto& c : extra) row.push_back(c);
    fx->Seed("KORVA_FIN.TITULO_RECEBER", {row});
    // The receivable is tied to its note by this separate row as well. One test deletes only this
    // link to make the note count as having no receivable.
    fx->Seed("KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
             {{{"SEQUENCIAL_TITULO_RECEBER", id}, {"SEQUENCIAL_NOTA_SAIDA", nota}}});
  }
  // The manager on invoice `id`'s NF-e page, as the invoice browser opens it.
  TF_eDoc& Gerenciador(int id) {
    // The form is created but not shown, so tests that use it call the button's handler directly.
    // The caller must finish with Libera before asking for another manager.
    TF_eDoc& f = CriaGerenciador();
    for (ui::TTabSheet* t : {f.TabSheetNFe, f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetRomaneio, f.TabSheetOrdemCompra,
                             f.TabSheetViagem, f.TabSheetMDFe, f.TabSheetDFe})
      t->TabVisible = t == f.TabSheetNFe;
    // The query is closed before its parameter changes and then opened again, so the page holds
    // the row of the invoice asked for.
    f.Q_NFe.Close();
    f.Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(id);
    f.Q_NFe.Open();
    return f;
  }
  // The load-list page of load list 77 with every invoice ticked; `acao`
  // runs on the showing manager.
  void NaPaginaRomaneio(std::function<void(TF_eDoc&)> acao) {
    // Key 14 carries the load list to the manager. The handler for "F_eDoc" must be registered
    // before gerenciarRomaneio, because the form is shown inside that call and `acao` can only run
    // while it is open.
    nf::InsereClausulaIn(14, core::Variant(77));
    host->Expect("F_eDoc", [acao](ui::TForm& form) {
      auto& f = static_cast<TF_eDoc&>(form);
      UiDriver::Click(*f.b_SelecionarTodos);
      acao(f);
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
  // The manager opened on invoice `id` as the browser opens it, "Documentos"
  // clicked on it, then `depois` on the showing form.
  void Documentos(int id, std::function<void(TF_eDoc&)> depois = nullptr) {
    AbreNFe(id, [depois](TF_eDoc& f) {
      UiDriver::Click(*f.btnDocumentos);
      if (depois) depois(f);
    });
  }
  // Finds the first preview whose text begins with the report name and a colon, and returns an
  // empty string if there is none. Because the first match wins, a test that previews the same
  // report again must clear previstos in between.
  std::string Previsto(const std::string& relatorio) const {
    for (const auto& p : previstos)
      if (p.rfind(relatorio + ":", 0) == 0) return p;
    return "";
  }

  Textos chamadas, previstos;
};

TEST_F(DocumentosTest, TheDuplicataQueryFollowsActivityRepresentativesDistributionAndCommissionType) {
  Nota(11, "A", 901);
  struct Caso {
    const char* ramo;
    bool marchant;        // an order of the load list sold by its client as representative
    const char* distribuir;
    bool comissao3;       // an order sold by a representative of commission type 3
    const char* esperada;
  };
  // The rows show which condition wins. Activity LATI gives the plain query even with the other
  // conditions set. Next, a client acting as its own representative or distribution "C" gives the
  // Marchant query, the latter even with commission type 3. Commission type 3 alone gives the
  // query without receivables, and if none applies MetodoC is used.
  const Caso casos[] = {
      {"LATI", true, "C", true, "Q_Impressao_Duplicata"},
      {"FRIG", false, nullptr, false, "Q_Impressao_Duplicata_MetodoC"},
      {"SOAP", false, "N", false, "Q_Impressao_Duplicata_MetodoC"},
      {"FRIG", false, nullptr, true, "Q_DuplicataSemTitulo"},
      {"FRIG", true, nullptr, false, "Q_Duplicata_Marchant"},
      {"SOAP", false, "C", false, "Q_Duplicata_Marchant"},
      {"FRIG", false, "C", true, "Q_Duplicata_Marchant"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.ramo) + " " + c.esperada);
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET RAMO_ATIVIDADE = :R", {db::Bind{"R", core::Variant(c.ramo)}});
    fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET DISTRIBUIR = :D",
             {db::Bind{"D", c.distribuir ? core::Variant(c.distribuir) : core::Variant::Null()}});
    // Representatives and the orders' links to them are wiped for each case, otherwise a condition
    // set by an earlier row would still hold in a later one.
    fx->Exec("DELETE FROM KORVA_FIN.REPRESENTANTE");
    fx->Exec("UPDATE KORVA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = NULL, COMPOSICAO_COMISSAO = NULL");
    // The representative code 3001 is also the client code of the order, which is what makes the
    // client its own representative.
    if (c.marchant)
      fx->Exec("UPDATE KORVA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = 3001, COMPOSICAO_COMISSAO = 'R' "
               "WHERE SEQUENCIAL_PEDIDO = 901");
    // The commission is set on order 900, which has no invoice in this test. The case passes only
    // if the choice looks at the orders of the load list and not just at order 901 of the selected
    // invoice.
    if (c.comissao3) {
      fx->Seed("KORVA_FIN.REPRESENTANTE", {{{"CODIGO_REPRESENTANTE", 55}, {"NOME", "Rep"}, {"TIPO_COMISSAO", 3}}});
      fx->Exec("UPDATE KORVA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = 55 WHERE SEQUENCIAL_PEDIDO = 900");
    }
    TF_eDoc& f = Gerenciador(11);
    f.PreparaDocumentos();
    // escolherSqlDuplicata is called without the button's run around it, so the test puts the
    // invoice into key 7 and reopens the financial documents itself before asking for the choice.
    nf::LimpaClausulaIn(7);
    nf::InsereClausulaIn(7, core::Variant(11));
    nf::consulta::Reabre(f.Q_Documentos_Financeiros);
    f.escolherSqlDuplicata();
    db::TQuery* esperada = &f.Q_Impressao_Duplicata;
    for (db::TQuery* q : {&f.Q_Impressao_Duplicata, &f.Q_Impressao_Duplicata_MetodoC, &f.Q_DuplicataSemTitulo,
                          &f.Q_Duplicata_Marchant})
      if (q->Name == c.esperada) esperada = q;
    // The choice is checked by SQL text, so the test can only tell the four queries apart as long
    // as their texts differ.
    EXPECT_EQ(f.sql_impressao_duplicata, esperada->SQL.Text());
    Libera();
  }
}

TEST_F(DocumentosTest, TheDuplicataQueriesReadTheNotesOfKey8WithTheirDueDates) {
  Nota(11, "A", 901);
  Titulo(7011, 511, 4);
  // Two instalments at 30 and 60 days. Counted from the issue date of 2 March 2026 they fall on 1
  // April and 1 May, and the note's 1500.50 splits into 750.25 each. The first date is also the
  // receivable's original due date.
  fx->Seed("KORVA_VEN.PARCELA_CONDICAO_PAGAMENTO", {{{"SEQUENCIAL_CONDICAO_PAGAMENTO", 8}, {"NUMERO_PARCELA", 1},
                                                     {"NUMERO_DIAS", 30}},
                                                    {{"SEQUENCIAL_CONDICAO_PAGAMENTO", 8}, {"NUMERO_PARCELA", 2},
                                                     {"NUMERO_DIAS", 60}}});
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_CONDICAO_PAGAMENTO = 8");
  TF_eDoc& f = Gerenciador(11);
  f.PreparaDocumentos();
  // Key 8 takes sale note keys, so invoice 11 goes in as 511.
  nf::InsereClausulaIn(8, core::Variant(511));
  // Reopens the query on each use, so changes made to the tables between two calls are seen. Each
  // row becomes "number;value;date" followed by a space, and no rows give an empty string.
  auto linhas = [](db::TQuery& q) {
    nf::consulta::Reabre(q);
    std::string out;
    for (q.First(); !q.Eof(); q.Next())
      out += q.FieldByName("NUMERO_TITULO").AsString() + ";" + core::FormatFloat("0.00", q.FieldByName("VALOR").AsFloat()) +
             ";" + core::FormatDateTime("dd/mm/yyyy", q.FieldByName("DATA_VENCIMENTO").AsDateTime()) + " ";
    return out;
  };
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO = '7011/1'");
  // The species prints the original due date.
  EXPECT_EQ(linhas(f.Q_Impressao_Duplicata), "7011/1;750,25;01/04/2026 ");
  EXPECT_EQ(linhas(f.Q_Impressao_Duplicata_MetodoC), "7011/1;750,25;01/04/2026 ");
  // This query gives one line for the note's total of 1500.50, numbered 7011-1, while the two
  // above show the receivable's own number and value.
  EXPECT_EQ(linhas(f.Q_Duplicata_Marchant), "7011-1;1500,50;01/04/2026 ");
  // Without a receivable the order's instalments.
  EXPECT_EQ(linhas(f.Q_DuplicataSemTitulo), "");
  // Only the link is deleted and the receivable stays, yet the query now returns the instalments.
  fx->Exec("DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER");
  EXPECT_EQ(linhas(f.Q_DuplicataSemTitulo), "7011-1;750,25;01/04/2026 7011-2;750,25;01/05/2026 ");
  // Without the "O" setting the date expected below is 2 March 2026, the note's issue date.
  fx->Exec("UPDATE KORVA_FIN.ESPECIE_COBRANCA SET IMPRESSAO_VENCIMENTO_FAT = NULL");
  EXPECT_EQ(linhas(f.Q_Duplicata_Marchant), "7011-1;1500,50;02/03/2026 ");
  Libera();
}

TEST_F(DocumentosTest, RemittanceTypePMPrintsOnlyTheRegisteredSlipsOnEveryPage) {
  fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM'");
  Nota(10);
  // The bank's number on the receivable marks the slip as registered, which is what lets it
  // through on this road.
  Titulo(7001, 510, 3, {{"NUMERO_TITULO_BANCO", "N1"}});
  TF_eDoc& f = Gerenciador(10);
  f.btnDocumentosClick(f.btnDocumentos);
  // The order counts: the slips are included, then fetched, then printed. CriarImpressaoBoleto is
  // absent, so the slip form is not even created for this remittance type.
  EXPECT_EQ(chamadas, (Textos{"IncluirBoletosPlugBoleto 7001", "BaixarBoletoPlugBoleto",
                              "SolicitarImpressaoBoletosPlugBoleto Print"}));
  EXPECT_TRUE(previstos.empty());
  // On the CT-e page too: no dialog is shown (none is expected).
  chamadas.clear();
  // Gerenciador hid this tab, so it is shown before it becomes the active page. The assertion then
  // makes sure the manager itself sees the CT-e page; without it the NF-e page might simply be
  // tested twice.
  f.TabSheetCTe->TabVisible = true;
  f.PageControl1->SetActivePage(f.TabSheetCTe);
  ASSERT_TRUE(f.abaCTeVisivel());
  f.btnDocumentosClick(f.btnDocumentos);
  EXPECT_EQ(chamadas.at(0).rfind("IncluirBoletosPlugBoleto", 0), 0u);
  EXPECT_EQ(chamadas.size(), 3u);
  // Another type prints nothing at all.
  chamadas.clear();
  // With "CN" the run leaves before any service is asked, and the button must still end up
  // enabled.
  fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'CN'");
  f.PageControl1->SetActivePage(f.TabSheetNFe);
  f.TabSheetCTe->TabVisible = false;
  f.btnDocumentosClick(f.btnDocumentos);
  EXPECT_TRUE(chamadas.empty());
  EXPECT_TRUE(f.btnDocumentos->Enabled());
  Libera();
}

TEST_F(DocumentosTest, ADuplicataInvoiceAndASlipInvoiceInOneSelectionRunBoth) {
  Nota(10, "A", 900);
  Nota(11, "A", 901);
  Titulo(7001, 510, 3);
  Titulo(7011, 511, 4);
  // Invoice 10 leads to note 510, charged by slip, and goes to key 9. Invoice 11 leads to note
  // 511, charged by duplicata, and goes to key 8. Key 7 holds both invoices. The duplicata is
  // shown before the slips, through the same form.
  NaPaginaRomaneio([this](TF_eDoc& f) {
    UiDriver::Click(*f.btnDocumentos);
    // Checked inside the callback, because the form exists only while the page is showing.
    EXPECT_TRUE(f.btnEnvia->Enabled());
  });
  EXPECT_EQ(chamadas, (Textos{"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir false",
                              "VisualizarDuplicata [8:511]",
                              "GerenciarGeracaoBoleto opVisualizar true false [7:10,11] [9:510]", "liberada"}));
  // The lists are shared beyond one run, so leftovers would add these documents to the next one.
  for (int chave : {7, 8, 9}) EXPECT_EQ(Chave(chave), "") << chave;
}

TEST_F(DocumentosTest, WithoutDuplicataRowsTheLayoutSettingIsNotRead) {
  // A setting that would stop the run with its warning, were it read.
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_DUPLICATA = 'NENHUM_LAYOUT'");
  Nota(10);
  Titulo(7001, 510, 3);
  // The invoice page's button, clicked on the showing manager.
  Documentos(10);
  // With no receivable of species 4, key 8 gets no note, so the VisualizarDuplicata step is
  // missing from the list.
  EXPECT_EQ(chamadas, (Textos{"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir false",
                              "GerenciarGeracaoBoleto opVisualizar true false [7:10] [9:510]", "liberada"}));
  dialogs->VerifyDone();
}

TEST_F(DocumentosTest, TheDuplicataLayoutsAndTheStepsAfterThem) {
  Nota(11, "A", 901);
  Titulo(7011, 511, 4);
  // The return voucher of invoice 11.
  fx->Seed("KORVA_MAT.NOTA_ENTRADA", {{{"SEQUENCIAL_NOTA_ENTRADA", 61}, {"CODIGO_EMPRESA", 1}, {"NUMERO_NOTA", 4321}}});
  fx->Seed("KORVA_VEN.BOLETIM_OCORRENCIA_DEV",
           {{{"ID_BOLETIM_OCORRENCIA_DEV", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 61}, {"ID_NOTA_FISCAL", 11},
             {"CODIGO_CLIENTE", 3001}, {"OPCAO_DEVOLUCAO", "C"}, {"VOUCHER_UTILIZADO", 0}, {"VALOR_VOUCHER", 321.5}},
            // Used, or a refund: no voucher.
            {{"ID_BOLETIM_OCORRENCIA_DEV", 2}, {"SEQUENCIAL_NOTA_ENTRADA", 61}, {"ID_NOTA_FISCAL", 11},
             {"OPCAO_DEVOLUCAO", "C"}, {"VOUCHER_UTILIZADO", 1}, {"VALOR_VOUCHER", 99}},
            {{"ID_BOLETIM_OCORRENCIA_DEV", 3}, {"SEQUENCIAL_NOTA_ENTRADA", 61}, {"ID_NOTA_FISCAL", 11},
             {"OPCAO_DEVOLUCAO", "D"}, {"VOUCHER_UTILIZADO", 0}, {"VALOR_VOUCHER", 88}}});
  // Static so that the lambda below, which captures nothing, can write to it. Its value outlives a
  // pass of the loop, hence the reset for each case.
  static TF_eDoc** recebido = nullptr;
  struct Caso {
    const char* layout;
    bool procura;  // the module's lookup finds the layout
    Textos caixas;
    Textos chamadas;
    bool voucher;
  };
  // The slip form is created, set up and released even when it has nothing to show: the only
  // receivable here is of species 4, so no slip is requested.
  const Textos semDuplicata = {"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir false", "liberada"};
  // An empty setting prints no duplicata and gives no warning. A layout name that the lookup does
  // not find warns, but the run goes on to the voucher. The setting "0" warns and ends the run
  // before the voucher.
  const Caso casos[] = {
      {"", false, {}, semDuplicata, true},
      {"Padrao", false, {}, {"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir false",
                             "VisualizarDuplicata [8:511]", "liberada"}, true},
      {"EX_EDOC_IMPRESSAO_DUPLICATA_SODERAL", false, {"Não foi possível executar a impressão da(s) duplicata(s)!"},
       semDuplicata, true},
      {"ex_impressao_duplicata_almerind", true, {}, semDuplicata, true},
      {"0", false,
       {"Layout de Duplicata (0) não homologado para o eDoc! Verifique os parametros de configuração do sistema."},
       semDuplicata, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.layout);
    chamadas.clear();
    previstos.clear();
    recebido = nullptr;
    fx->Exec("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_DUPLICATA = :L", {db::Bind{"L", core::Variant(c.layout)}});
    TF_eDoc::SetProcuraExportacaoDuplicata(
        c.procura ? TF_eDoc::TProcuraExportacaoDuplicata([](const std::string& nome) -> TF_eDoc::TExportacaoDuplicata {
          // The setting is stored in lower case while the lookup answers only to upper case, so
          // this case also proves that the name is converted before it is looked up.
          if (nome != "EX_IMPRESSAO_DUPLICATA_ALMERIND") return nullptr;
          return [](TF_eDoc** form) { recebido = form; };
        })
                  : nullptr);
    for (const auto& caixa : c.caixas) dialogs->Expect(caixa);
    TF_eDoc& f = Gerenciador(11);
    f.btnDocumentosClick(f.btnDocumentos);
    EXPECT_EQ(chamadas, c.chamadas);
    if (c.procura) {
      // The export receives the address of the global form pointer, not the form itself.
      EXPECT_EQ(recebido, &nf::edoc::F_eDoc);
    }
    const std::string voucher = Previsto("ppVoucher");
    EXPECT_EQ(!voucher.empty(), c.voucher) << voucher;
    if (c.voucher) {
      EXPECT_NE(voucher.find("VOUCHER DE DEVOLUÇÃO"), std::string::npos) << voucher;
      EXPECT_NE(voucher.find("Supermercado Bom Preço Ltda"), std::string::npos) << voucher;
      EXPECT_NE(voucher.find("321,50"), std::string::npos) << voucher;
      EXPECT_NE(voucher.find("4321"), std::string::npos) << voucher;
      // 99.00 belongs to the voucher already used, so it must not appear beside the open one of
      // 321.50.
      EXPECT_EQ(voucher.find("99,00"), std::string::npos) << voucher;
    }
    for (int chave : {7, 8, 9}) EXPECT_EQ(Chave(chave), "") << chave;
    dialogs->VerifyDone();
    Libera();
  }
}

TEST_F(DocumentosTest, ARefusedSelectionEndsAfterTheDuplicatasAndClearsTheKeyLists) {
  // In typing, issued normally: no documents.
  Nota(11, "D", 901);
  Titulo(7011, 511, 4);
  dialogs->Expect("Não é permitido a impressão dos Documentos da(s) nota(s) 7011 pois somente é permitido a "
                  "impressão de Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! ");
  TF_eDoc& f = Gerenciador(11);
  // The handler is called directly, so the abort reaches the test. The duplicata was already shown
  // by then; the selection check comes after it and prevents the slips and the voucher.
  EXPECT_THROW(f.btnDocumentosClick(f.btnDocumentos), core::EAbort);
  EXPECT_EQ(chamadas, (Textos{"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir false",
                              "VisualizarDuplicata [8:511]", "liberada"}));
  // The key lists and the button must be restored on the way out of the exception too, or the next
  // run would start with note 511 still selected.
  for (int chave : {7, 8, 9}) EXPECT_EQ(Chave(chave), "") << chave;
  EXPECT_TRUE(f.btnDocumentos->Enabled());
  EXPECT_TRUE(previstos.empty());
  dialogs->VerifyDone();
  Libera();
}

TEST_F(DocumentosTest, SettledReceivablesWarnAndAnUnhomologatedAccountStopsTheSlips) {
  Nota(10);
  // A settlement date marks the receivable as settled. The run then warns and asks for no slip,
  // but does not abort, so the handler returns normally.
  Titulo(7001, 510, 3, {{"DATA_BAIXA", core::Variant::FromDate(core::EncodeDate(2026, 3, 5))}});
  dialogs->Expect("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no "
                  "programa de Títulos a Receber.");
  TF_eDoc& f = Gerenciador(10);
  f.btnDocumentosClick(f.btnDocumentos);
  EXPECT_EQ(chamadas, (Textos{"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir false",
                              "liberada"}));
  dialogs->VerifyDone();
  chamadas.clear();
  // The settlement is undone first, so the missing homologation is the only reason left for
  // refusing the slip. The message joins account and digit as 12345-6 and pads species 3 to 00003.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = NULL");
  fx->Exec("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO");
  dialogs->Expect("ATENÇÃO: Não está homologada a impressão de boleto para a conta 12345-6, espécie de cobrança "
                  "00003  e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!");
  f.btnDocumentosClick(f.btnDocumentos);
  EXPECT_EQ(chamadas, (Textos{"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir false",
                              "liberada"}));
  dialogs->VerifyDone();
  Libera();
}

TEST_F(DocumentosTest, PendingStubsOfTheLoadListsClientsArePreviewedAndTheirFailureEndsNothing) {
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_CANHOTO_PENDENTE_FAT = 1, CANHOTO_PENDENTE_DIAS = 5");
  fx->Seed("KORVA.EMPRESAS_PERMITIDAS", {{{"CODIGO_EMPRESA", 1}}});
  Nota(10);
  Titulo(7001, 510, 3);
  // Older invoices of the same client: one whose stub came back, one manual
  // one still pending, one that left yesterday.
  auto antiga = [this](int id, const char* origem, double dias) {
    SeedNFe(id, {{"SEQUENCIAL_NOTA", 500 + id}, {"SITUACAO", "A"}, {"NUMERO_DOCUMENTO", 7000 + id}});
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id}, {"CODIGO_EMPRESA", 1},
                                       {"CODIGO_CLIENTE", 3001}, {"ORIGEM", origem},
                                       {"SEQUENCIAL_ROMANEIO", std::string(origem) == "A" ? core::Variant(76)
                                                                                          : core::Variant::Null()},
                                       {"DATA_SAIDA", core::Variant::FromDate(core::Date() - dias)}}});
  };
  // With a limit of 5 days, number 7020 is old enough but its stub is recorded below, 7021 is 10
  // days old and pending, and 7022 left only 1 day ago. Only 7021 may be listed.
  antiga(20, "A", 30);
  antiga(21, "M", 10);
  antiga(22, "A", 1);
  fx->Seed("KORVA_MAT.NOTA_SAIDA_CANHOTO", {{{"SEQUENCIAL_NOTA_SAIDA", 520}, {"NUMERO_CANHOTO", "C-1"}}});
  NaPaginaRomaneio([](TF_eDoc& f) { f.btnDocumentosClick(f.btnDocumentos); });
  const std::string canhotos = Previsto("ppRelatorio");
  EXPECT_NE(canhotos.find("CANHOTOS PENDENTES"), std::string::npos) << canhotos;
  EXPECT_NE(canhotos.find("7021"), std::string::npos) << canhotos;
  EXPECT_EQ(canhotos.find("7020"), std::string::npos) << canhotos;
  EXPECT_EQ(canhotos.find("7022"), std::string::npos) << canhotos;
  // Switched off: nothing.
  previstos.clear();
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_CANHOTO_PENDENTE_FAT = 0");
  NaPaginaRomaneio([](TF_eDoc& f) { f.btnDocumentosClick(f.btnDocumentos); });
  EXPECT_EQ(Previsto("ppRelatorio"), "");
  // A failing stub query ends nothing: the slips already ran.
  chamadas.clear();
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_CANHOTO_PENDENTE_FAT = 1");
  NaPaginaRomaneio([](TF_eDoc& f) {
    f.PreparaDocumentos();
    // The table does not exist, so opening this query fails. The handler has to absorb that error,
    // since the slips have already been handed over.
    f.Q_Relatorio.SQL.SetText("SELECT * FROM KORVA.TABELA_QUE_NAO_EXISTE");
    EXPECT_NO_THROW(f.btnDocumentosClick(f.btnDocumentos));
  });
  // Positions 0 to 2 are the creation of the form and its two settings, so position 3 is the first
  // real request.
  EXPECT_EQ(chamadas.at(3).rfind("GerenciarGeracaoBoleto", 0), 0u);
}

TEST_F(DocumentosTest, ThePaperPanelsButtonRunsTheSameActionWithItsOwnButtons) {
  fx->Exec("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
  Nota(10);
  Titulo(7001, 510, 3);
  TF_eDoc& f = Gerenciador(10);
  // Disabled beforehand so that a run which wrongly switched the manager's own row back on would
  // show. On the load list page the same button is expected to be enabled after the run.
  f.btnEnvia->SetEnabled(false);
  f.btnDocumentosPy->OnClick(f.btnDocumentosPy);
  EXPECT_EQ(chamadas.at(3), "GerenciarGeracaoBoleto opVisualizar true false [7:10] [9:510]");
  // The manager's row is not the panel's: it stays as it was.
  EXPECT_FALSE(f.btnEnvia->Enabled());
  EXPECT_TRUE(f.btnDocumentosPy->Enabled());
  Libera();
}

}  // namespace
}  // namespace edoctest
