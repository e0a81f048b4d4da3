// The work after an issue with recording stand-ins for the bank-slip and
// integration services and for the host's Supplier Pay and billing packages:
// which steps run on which road and for which parameters, in what order, the
// lines they write, the invoices they put back into processing, and the key
// lists they fill and clear; the undo of a load list's billing with its
// reclassification notice and retained ICMS-ST units; the technical-note and
// coupon lookups.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "edoc/ConsultasCupomNota.h"
#include "edoc/tests/NFeFixture.h"
#include "host/SchemaLoader.h"
#include "platform/core/Format.h"
#include "platform/db/HostObjects.h"
#include "platform/db/Query.h"
#include "runtime/Library.h"
#include "testkit/Raised.h"

namespace edoctest {
namespace {

using nf::edoc::IImpressaoBoleto;
using nf::edoc::TF_eDoc;
using nf::edoc::TOperacaoBoleto;
using testkit::UiDriver;

// The rows of a dataset as "col=value;col=value" for the named columns.
std::string Linhas(db::TDataSet& d, const std::vector<std::string>& colunas) {
  // The walk leaves the cursor at the end of the caller's dataset, so code that reads on after the
  // call has to reposition. Two receivables with two columns give "7001;101 7002;102".
  std::string out;
  for (d.First(); !d.Eof(); d.Next()) {
    if (!out.empty()) out += " ";
    for (size_t i = 0; i < colunas.size(); ++i) out += (i ? ";" : "") + d.FieldByName(colunas[i]).AsString();
  }
  return out;
}

const char* Nome(TOperacaoBoleto op) {
  switch (op) {
    case TOperacaoBoleto::opEnviar: return "opEnviar";
    case TOperacaoBoleto::opReenviar: return "opReenviar";
    case TOperacaoBoleto::opVisualizar: return "opVisualizar";
  }
  // A value outside the enumerators falls through to "?" and so shows up in the recorded call
  // instead of ending the function without a result.
  return "?";
}

// What the bank-slip services were asked, with the key lists 7 and 9 as the
// generation saw them.
class BoletosGravados : public nf::edoc::IServicosBoletos {
public:
  // The list belongs to the fixture and is shared with IntegracoesGravadas and the package
  // procedures, so one sequence shows the order across the services. It has to outlive this
  // object.
  explicit BoletosGravados(std::vector<std::string>& chamadas) : chamadas_(chamadas) {}
  // The answer of GerenciarGeracaoBoleto. With false nothing is raised, and the manager is
  // expected to log "Falha no Envio dos Boletos!" in red.
  bool geracaoOk = true;
  // What the duplicata preview answers (whether it had rows).
  bool duplicatas = true;
  // Not empty: the generation refuses with this text on its silent abort.
  std::string recusa;

  // One slip form as the manager sees it. It has no state of its own: calls and answers go through
  // `dono_`, which has to live longer than the form.
  class Tela : public IImpressaoBoleto {
  public:
    Tela(BoletosGravados& dono) : dono_(dono) {}
    // Recording the destruction lets the tests see that the form is released, also when the
    // generation throws: "liberada" then still follows it.
    ~Tela() override { dono_.chamadas_.push_back("liberada"); }
    void SetEmpresa(double e) override { dono_.chamadas_.push_back("Empresa " + core::FormatFloat("0", e)); }
    void SetEnviaBoletoApenasSeNaoExistir(bool b) override {
      dono_.chamadas_.push_back(std::string("EnviaBoletoApenasSeNaoExistir ") + (b ? "true" : "false"));
    }
    bool GerenciarGeracaoBoleto(TOperacaoBoleto op, bool enviar, bool linha) override {
      // The keys are read at the moment of the call, because the manager clears them afterwards
      // and a check after the run would find them empty. [7:10] [9:510] means invoice 10 and its
      // outgoing note 510.
      dono_.chamadas_.push_back(std::string("GerenciarGeracaoBoleto ") + Nome(op) + (enviar ? " true" : " false") +
                                (linha ? " true" : " false") + " [7:" + Chave(7) + "] [9:" + Chave(9) + "]");
      // The call is recorded before the refusal, so a refused generation leaves the same trace as
      // a successful one.
      if (!dono_.recusa.empty()) throw core::EAbort(dono_.recusa);
      return dono_.geracaoOk;
    }
    bool VisualizarDuplicata() override {
      dono_.chamadas_.push_back("VisualizarDuplicata [8:" + Chave(8) + "]");
      return dono_.duplicatas;
    }

  private:
    BoletosGravados& dono_;
  };

  std::unique_ptr<IImpressaoBoleto> CriarImpressaoBoleto() override {
    chamadas_.push_back("CriarImpressaoBoleto");
    return std::make_unique<Tela>(*this);
  }
  void IncluirBoletosPlugBoleto(db::TDataSet& boletos, db::TDataSet&, ui::TRichEdit&) override {
    // The slips are recorded as receivable and bank number, which shows whether the numbers had
    // been given before the registration. The second dataset and the log are ignored.
    chamadas_.push_back("IncluirBoletosPlugBoleto " +
                        Linhas(boletos, {"SEQUENCIAL_TITULO_RECEBER", "NUMERO_TITULO_BANCO"}));
  }
  void BaixarBoletoPlugBoleto(db::TDataSet& titulos, const std::string& origem, const std::string& modo,
                              const std::string& quarto) override {
    chamadas_.push_back("BaixarBoletoPlugBoleto " + Linhas(titulos, {"SEQUENCIAL_TITULO_RECEBER"}) + " " + origem +
                        " " + modo + " [" + quarto + "]");
  }
  void SolicitarImpressaoBoletosPlugBoleto(db::TDataSet& titulos, const std::string& modo, const std::string& a,
                                           const std::string& b) override {
    // `a` and `b` are joined inside one pair of brackets, so "[]" shows that both were empty.
    chamadas_.push_back("SolicitarImpressaoBoletosPlugBoleto " + Linhas(titulos, {"SEQUENCIAL_TITULO_RECEBER"}) +
                        " " + modo + " [" + a + b + "]");
  }

private:
  std::vector<std::string>& chamadas_;
};

// What the integrations were asked. Results are set per load list (or
// order); an answer text "!" raises instead.
class IntegracoesGravadas : public nf::edoc::IServicosIntegracoes {
public:
  explicit IntegracoesGravadas(std::vector<std::string>& chamadas) : chamadas_(chamadas) {}
  // An order without an entry is answered with "OK", so a test sets up just the refusals.
  std::map<std::string, std::string> consulta, captura;  // order -> result ("OK" when absent)
  // Both maps are read with operator[], so a load list without an entry answers a default-built
  // result. A test that expects a certain outcome has to set it first.
  std::map<int, nf::edoc::TResultadoViagem> viagens, cancelamentos;  // load list -> result
  std::set<int> falhaSafeTrace;
  // The flag says whether the trip was accepted and the text is what the manager logs; an absent
  // load list reads as false with an empty text.
  std::map<int, std::pair<bool, std::string>> rest;  // load list -> accepted, memo
  std::string reclassificacao = "OK";
  // Counts the checkouts created, so a test can tell that none was made, which an empty call list
  // alone would not show.
  int checkouts = 0;

  class Checkout : public nf::edoc::ICieloCheckout {
  public:
    explicit Checkout(IntegracoesGravadas& d) : d_(d) {}
    std::string CapturarTransacao(const std::string& pedido, std::string&) override {
      d_.chamadas_.push_back("CapturarTransacao " + pedido);
      return d_.captura.count(pedido) ? d_.captura[pedido] : "OK";
    }
    std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& pedido, std::string&) override {
      d_.chamadas_.push_back("ConsultarPagamentoCheckoutOrderNumber " + pedido);
      return d_.consulta.count(pedido) ? d_.consulta[pedido] : "OK";
    }

  private:
    IntegracoesGravadas& d_;
  };

  // The trip form keeps the company and load list from its setters, and its later calls and
  // answers depend on them: FormShow or btn_EnviaClick before the setters would record 0.
  class Tela : public nf::edoc::IMonitoramentoViagens {
  public:
    explicit Tela(IntegracoesGravadas& d) : d_(d) {}
    void SetCodigoEmpresa(int e) override { empresa_ = e; }
    void SetSequencialRomaneio(double r) override { romaneio_ = static_cast<int>(r); }
    void FormShow() override { d_.chamadas_.push_back("FormShow " + std::to_string(romaneio_)); }
    void btn_EnviaClick() override {
      d_.chamadas_.push_back("btn_EnviaClick " + std::to_string(romaneio_) + " " + std::to_string(empresa_));
    }
    // The method is const, but the map belongs to the recorder, so operator[] may still add an
    // entry for a load list without an answer.
    bool ViagemFaturada() const override { return d_.rest[romaneio_].first; }
    std::string Retorno() const override { return d_.rest[romaneio_].second; }

  private:
    IntegracoesGravadas& d_;
    int empresa_ = 0, romaneio_ = 0;
  };

  std::unique_ptr<nf::edoc::ICieloCheckout> CriarCieloCheckout() override {
    ++checkouts;
    return std::make_unique<Checkout>(*this);
  }
  std::unique_ptr<nf::edoc::IMonitoramentoViagens> CriarMonitoramentoViagens(ui::TComponent*) override {
    return std::make_unique<Tela>(*this);
  }
  nf::edoc::TResultadoViagem EnviarViagemMonitoramento(bool log, double romaneio, int empresa) override {
    int r = static_cast<int>(romaneio);
    chamadas_.push_back("EnviarViagemMonitoramento " + std::to_string(r) + " " + std::to_string(empresa) +
                        (log ? " log" : ""));
    // The call has been recorded by now, so a service that raises still shows as asked.
    if (viagens[r].mensagem == "!") throw core::Exception("Tempo esgotado");
    return viagens[r];
  }
  nf::edoc::TResultadoViagem CancelarViagemMonitoramento(int protocolo, const std::string& romaneio,
                                                         const std::string& vazio, bool log, int empresa) override {
    chamadas_.push_back("CancelarViagemMonitoramento " + std::to_string(protocolo) + " " + romaneio + " [" + vazio +
                        "] " + std::to_string(empresa) + (log ? " log" : ""));
    // The load list arrives as text here, unlike in the sending call, and std::stoi throws when it
    // is not a number.
    return cancelamentos[std::stoi(romaneio)];
  }
  void ExibirLogMonitoramento(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) override {
    // The line goes to the module's own log writer, so Log(f) shows the text, colour and weight
    // that the manager asked for.
    nf::edoc::EscreveLinhaLog(log, texto, cor);
  }
  std::string EnviarSafeTrace(bool, double romaneio, int empresa) override {
    int r = static_cast<int>(romaneio);
    chamadas_.push_back("EnviarSafeTrace " + std::to_string(r) + " " + std::to_string(empresa));
    if (falhaSafeTrace.count(r)) throw core::Exception("URL do webservice não está parametrizado!");
    return "";
  }
  void ExibirLogSafeTrace(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) override {
    nf::edoc::EscreveLinhaLog(log, texto, cor);
  }
  std::string Post_Reclassificacao(const std::string& id, const std::string& op, const std::string& tipo,
                                   const std::string& modo) override {
    chamadas_.push_back("Post_Reclassificacao " + id + " " + op + " " + tipo + " " + modo);
    return reclassificacao;
  }

private:
  std::vector<std::string>& chamadas_;
};

// Base of the trip, slip and undo suites below: load list 77 with order 900 is seeded, and both
// service sets and the billing packages are replaced by recorders. Invoices are left to the tests
// and suites, which choose their situation through Nota.
class PosEmissaoTest : public NFeTest {
protected:
  void SetUp() override {
    NFeTest::SetUp();
    // Both recorders write to the same list, and the services they replace are kept so that
    // TearDown can put them back.
    boletos = std::make_shared<BoletosGravados>(chamadas);
    integracoes = std::make_shared<IntegracoesGravadas>(chamadas);
    boletosAntes = nf::edoc::SetServicosBoletos(boletos);
    integracoesAntes = nf::edoc::SetServicosIntegracoes(integracoes);
    // The packages record their calls; an invoice in `falhas` is refused.
    auto& h = db::HostObjects::Instance();
    for (const char* p : {"REVALIDARPREAUTORIZACAO", "ENVIARFATURAMENTO", "SOLICITARBOLETOS", "CANCELARFATURAMENTO"}) {
      // The name is copied into a string because the registered lambda lives on after the loop has
      // moved to the next procedure.
      std::string nome = p;
      h.RegisterProcedure("KORVA_VEN.PKG_SUPPLIER_PAY." + nome, [this, nome](db::HostCall& call) {
        int id = static_cast<int>(call.args[0].AsFloat());
        chamadas.push_back(nome + " " + std::to_string(id));
        // `falhas` holds the procedure name and the invoice, as in "ENVIARFATURAMENTO 10", so one
        // step can fail for one invoice while the others go through.
        if (falhas.count(nome + " " + std::to_string(id)))
          throw db::EOracleError(20001, "ORA-20001: Supplier Pay recusou a nota " + std::to_string(id));
      });
    }
    h.RegisterProcedure("KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO", [this](db::HostCall& call) {
      chamadas.push_back("DESFAZER_FATURAMENTO " + call.args[0].AsString() + " " + call.args[1].AsString());
      std::vector<db::Bind> b(1);
      b[0].name = "P";
      b[0].value = call.args[1];
      // Running in the session of the call puts the mark inside the caller's transaction, so a
      // rollback takes it away again. DesfazerTest::Pedido relies on that to tell a kept undo from
      // one that was rolled back.
      call.session.Execute("UPDATE KORVA_VEN.PEDIDO SET OBS_CONT = 'DESFEITO' WHERE SEQUENCIAL_PEDIDO = :P", b);
    });
    // Both integrations start switched off, so a test of the send road that wants trips or
    // traceability has to switch them on itself.
    fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 0, INTEGRA_SAFE_TRACE = 0");
    fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 77}, {"CODIGO_EMPRESA", 1}, {"ID_TRANSPORTADORA", 40}}});
    fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 3001},
                                   {"SEQUENCIAL_ROMANEIO", 77}}});
  }
  void TearDown() override {
    // What the program installed before (the module's own services) comes back.
    nf::edoc::SetServicosBoletos(boletosAntes);
    nf::edoc::SetServicosIntegracoes(integracoesAntes);
    // The recording packages point into this fixture.
    ::host::RegisterHostObjects();
    // The base is taken down last, once the services and packages no longer refer to members of
    // this fixture.
    NFeTest::TearDown();
  }
  std::shared_ptr<nf::edoc::IServicosBoletos> boletosAntes;
  std::shared_ptr<nf::edoc::IServicosIntegracoes> integracoesAntes;

  // Invoice `id` (number 1000 + id, outgoing note 500 + id) of order
  // `pedido` on load list `romaneio`, with one item.
  void Nota(int id, const std::string& situacao = "D", int romaneio = 77, int pedido = 900,
            const std::string& situacaoSaida = "I") {
    // SEQUENCIAL_NOTA points to the outgoing note seeded below, and the load list is set on that
    // note, not here. Invoice 10 therefore has number 1010, note 510 and item 100, and several
    // invoices of order 900 can sit on different load lists.
    SeedNFe(id, {{"SEQUENCIAL_NOTA", 500 + id}, {"SITUACAO", situacao}, {"SEQUENCIAL_PEDIDO", pedido}});
    SeedItem(id * 10, id, 1);
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id},
                                       {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_PEDIDO", pedido},
                                       {"SEQUENCIAL_ROMANEIO", romaneio},
                                       {"CODIGO_CLIENTE", 3001},
                                       {"SITUACAO", situacaoSaida}}});
  }
  // A manager form on invoice `id`, its key list 1 holding `selecao`.
  TF_eDoc& Gerenciador(int id, const std::vector<int>& selecao) {
    // Puts the manager on one invoice without opening a page: the query is reopened with the id,
    // then key list 1 is emptied and filled with the selection. The two are independent, so the
    // form can stand on invoice 10 while a step walks several; an empty `selecao` leaves nothing
    // under key 1.
    TF_eDoc& f = CriaGerenciador();
    f.Q_NFe.Close();
    f.Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(id);
    f.Q_NFe.Open();
    nf::LimpaClausulaIn(1);
    for (int s : selecao) nf::InsereClausulaIn(1, core::Variant(s));
    return f;
  }
  std::string Situacao(int id) {
    return fx->Scalar("SELECT SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id))
        .AsString();
  }
  void CartaoCredito() {
    // Makes order 900 a card sale by giving it a charge kind of type CT with the API integration
    // on. Each call inserts kind 5 again, so a test calls it once.
    fx->Seed("KORVA_FIN.ESPECIE_COBRANCA",
             {{{"ID_ESPECIE_COBRANCA", 5}, {"DESCRICAO", "Cartão Cielo"}, {"TIPO", "CT"}, {"TIPO_INTEGRACAO_API", 1}}});
    fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 5 WHERE SEQUENCIAL_PEDIDO = 900");
  }

  // Declared before the recorders, which keep a reference to it: members are destroyed in reverse
  // order, so the list is still there when they go.
  std::vector<std::string> chamadas;
  std::set<std::string> falhas;
  std::shared_ptr<BoletosGravados> boletos;
  std::shared_ptr<IntegracoesGravadas> integracoes;
};

// --- the roads ---------------------------------------------------------------------------------------

TEST_F(PosEmissaoTest, SendFromTheInvoicePageRunsSlipsTripAndTraceabilityButNoLoadListStep) {
  // Credit analysis, card sale, trips and traceability are switched on together, so a step that is
  // missing below was left out by this road and not by a parameter.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'R', "
           "INTEGRA_SAFE_TRACE = 1");
  fx->Exec("UPDATE KORVA_VEN.TRANSPORTADORA SET UTILIZA_SISTEMA_MONITORAMENTO = 1 WHERE ID_TRANSPORTADORA = 40");
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 1, FORMA_ANALISE_CREDITO = 2");
  CartaoCredito();
  Nota(10);
  integracoes->viagens[77] = {"<env/>", "<ret/>", 1, "1 - Viagem importada"};
  // Left over from an earlier run: not this invoice's to charge.
  nf::InsereClausulaIn(9, core::Variant(999));
  AbreNFe(10, [](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    // Each entry is text, colour and, for bold lines, a third part. The blank lines belong to the
    // expected log, since the steps write them as separators.
    EXPECT_EQ(Log(f), (std::vector<std::string>{"Montando lote de envio NFe...|preto",
                                                "NFe 1010 adicionado ao lote.|preto",
                                                "Enviando Lote...aguardando retorno da SEFAZ|preto",
                                                "Processando retorno...|preto",
                                                "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito",
                                                "|preto",
                                                "|preto",
                                                "Iniciando geração e envio dos Boletos...|preto",
                                                "Geração dos Boletos Concluída...|verde|negrito",
                                                " |preto",
                                                "Iniciando o envio do XML da Viagem... Romaneio: 77|preto",
                                                "Envio do XML Concluído!|verde|negrito",
                                                "1 - Viagem importada|verde|negrito",
                                                " |preto",
                                                "Iniciando o envio do XML da Safe Trace... Romaneio: 77|preto",
                                                "Envio do XML Concluído!|verde|negrito"}));
  });
  // [9:510] without 999 shows that the stale entry was cleared before the key was filled. The slip
  // form is released before the trip starts, and traceability comes last.
  EXPECT_EQ(chamadas, (std::vector<std::string>{
                          "CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir true",
                          "GerenciarGeracaoBoleto opEnviar true false [7:10] [9:510]", "liberada",
                          "EnviarViagemMonitoramento 77 1 log", "EnviarSafeTrace 77 1"}));
  // No Supplier Pay block and no checkout on the invoice page.
  EXPECT_EQ(integracoes->checkouts, 0);
  // The keys live in a table and survive the form, so the run has to empty them itself.
  EXPECT_EQ(Chave(7), "");
  EXPECT_EQ(Chave(9), "");
}

// A refusal of the slip form (its box shown, a silent abort with its text)
// is written in red; the trip and traceability steps still run.
TEST_F(PosEmissaoTest, ASlipRefusalIsLoggedAndTheSendGoesOnToTheTrip) {
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'R', "
           "INTEGRA_SAFE_TRACE = 1");
  fx->Exec("UPDATE KORVA_VEN.TRANSPORTADORA SET UTILIZA_SISTEMA_MONITORAMENTO = 1 WHERE ID_TRANSPORTADORA = 40");
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 1, FORMA_ANALISE_CREDITO = 2");
  CartaoCredito();
  Nota(10);
  integracoes->viagens[77] = {"<env/>", "<ret/>", 1, "1 - Viagem importada"};
  // With a text here the generation throws instead of returning false, a different path from the
  // one that geracaoOk = false takes in the load list test.
  boletos->recusa = "Não há boletos a serem impressos!";
  AbreNFe(10, [](TF_eDoc& f) {
    ASSERT_TRUE(UiDriver::Click(*f.btnEnvia));
    std::vector<std::string> log = Log(f);
    const std::vector<std::string> depois = {"Iniciando geração e envio dos Boletos...|preto",
                                             "Não há boletos a serem impressos!|vermelho|negrito",
                                             " |preto",
                                             "Iniciando o envio do XML da Viagem... Romaneio: 77|preto",
                                             "Envio do XML Concluído!|verde|negrito",
                                             "1 - Viagem importada|verde|negrito",
                                             " |preto",
                                             "Iniciando o envio do XML da Safe Trace... Romaneio: 77|preto",
                                             "Envio do XML Concluído!|verde|negrito"};
    // Just the nine last lines are compared, since the batch lines are covered by the test above.
    // The size check comes first because `end() - 9` on a shorter log would leave the vector.
    ASSERT_GE(log.size(), depois.size());
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(depois.size()), log.end()), depois);
  });
  // These are the same calls as after a successful generation: a refusal stops neither the release
  // of the form nor the steps that follow.
  EXPECT_EQ(chamadas, (std::vector<std::string>{
                          "CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir true",
                          "GerenciarGeracaoBoleto opEnviar true false [7:10] [9:510]", "liberada",
                          "EnviarViagemMonitoramento 77 1 log", "EnviarSafeTrace 77 1"}));
  // The keys are cleared and the form released on the refusal too.
  EXPECT_EQ(Chave(7), "");
  EXPECT_EQ(Chave(9), "");
}

TEST_F(PosEmissaoTest, SendOfALoadListRunsSupplierPayAndCardStepsAroundTheBatch) {
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET FORMA_ANALISE_CREDITO = 2");
  CartaoCredito();
  Nota(10);
  // Key 14 carries the load lists that gerenciarRomaneio opens, so it has to be filled before the
  // manager is shown.
  nf::InsereClausulaIn(14, core::Variant(77));
  host->Expect("F_eDoc", [this](ui::TForm& form) {
    TF_eDoc& f = static_cast<TF_eDoc&>(form);
    // Returning false without a refusal text leads to the general failure line at the end of the
    // log; the invoice has already been authorised by then.
    boletos->geracaoOk = false;
    EXPECT_TRUE(UiDriver::Click(*f.btnEnvia));
    std::vector<std::string> log = Log(f);
    // Revalidation stands before the batch, where a refusal can still stop the send, as the next
    // test shows. Billing, slip request and card capture come after the authorisation.
    std::vector<std::string> esperado = {
        "Supplier Pay - Validando Pré-Autorizações...NFE 1010|preto",
        "|verde|negrito",
        "Supplier Pay - Pré-Autorizações - Ok|verde|negrito",
        "Montando lote de envio NFe...|preto",
        "NFe 1010 adicionado ao lote.|preto",
        "Enviando Lote...aguardando retorno da SEFAZ|preto",
        "Processando retorno...|preto",
        "NFe: 1010 : Autorizado o uso da NF-e|verde|negrito",
        "Supplier Pay - Enviando Faturamento ...NFE 1010|preto",
        "Supplier Pay - Faturamento OK|verde|negrito",
        "Supplier Pay - Solicitando Boletos ...NFE 1010|preto",
        "Supplier Pay - Boletos Ok|verde|negrito",
        "Integração Vendas Cartão - Atualizando valor da transação ...NFE 1010|preto",
        "Integração Vendas Cartão - Transação OK|verde|negrito",
        "|preto",
        "|preto",
        "Iniciando geração e envio dos Boletos...|preto",
        "Falha no Envio dos Boletos!|vermelho|negrito"};
    EXPECT_EQ(log, esperado);
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarRomaneio();
  Libera();
  // Trip and traceability are absent because SetUp leaves both parameters at 0. The package steps
  // get the invoice id 10, while CapturarTransacao gets the order number 900.
  EXPECT_EQ(chamadas, (std::vector<std::string>{
                          "REVALIDARPREAUTORIZACAO 10", "ENVIARFATURAMENTO 10", "SOLICITARBOLETOS 10",
                          "CapturarTransacao 900", "CriarImpressaoBoleto", "Empresa 1",
                          "EnviaBoletoApenasSeNaoExistir true",
                          "GerenciarGeracaoBoleto opEnviar true false [7:10] [9:510]", "liberada"}));
  // The pre-send card check found nothing authorised yet: one checkout only.
  EXPECT_EQ(integracoes->checkouts, 1);
}

TEST_F(PosEmissaoTest, ARefusedRevalidationStopsTheWholeSend) {
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET FORMA_ANALISE_CREDITO = 2");
  Nota(10);
  falhas.insert("REVALIDARPREAUTORIZACAO 10");
  nf::InsereClausulaIn(14, core::Variant(77));
  host->Expect("F_eDoc", [](ui::TForm& form) {
    TF_eDoc& f = static_cast<TF_eDoc&>(form);
    EXPECT_TRUE(UiDriver::Click(*f.btnEnvia));
    // The separator line takes the colour of the outcome: red here, green in the send above. There
    // is no "Montando lote" line, so the run ended before the batch was built.
    EXPECT_EQ(Log(f), (std::vector<std::string>{
                          "Supplier Pay - Validando Pré-Autorizações...NFE 1010|preto", "|vermelho|negrito",
                          "Supplier Pay recusou a nota 10|vermelho|negrito"}));
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarRomaneio();
  Libera();
  // Three sides of the same result: no send request went out, no later step was asked and the
  // invoice stays in typing.
  EXPECT_TRUE(manager->Requests("nfe/envia").empty());
  EXPECT_EQ(chamadas, std::vector<std::string>{"REVALIDARPREAUTORIZACAO 10"});
  EXPECT_EQ(Situacao(10), "D");
}

// --- Supplier Pay and card sales, step by step --------------------------------------------------------

TEST_F(PosEmissaoTest, SupplierPayBillingFailurePutsTheInvoiceBackAndTheNextOneFollows) {
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET FORMA_ANALISE_CREDITO = 2");
  Nota(10, "A");
  Nota(11, "A");
  Nota(12, "P");  // not billed: FS-DA rules aside, only authorised ones
  falhas.insert("ENVIARFATURAMENTO 10");
  // The three invoices go into key list 1, the selection this step walks; the form itself stands
  // on invoice 10.
  TF_eDoc& f = Gerenciador(10, {10, 11, 12});
  f.enviarFaturamentoSupplierPay();
  // The package raises its text behind the prefix "ORA-20001: ", and the log is expected without
  // it. Invoice 12 leaves no line at all, not even a heading.
  EXPECT_EQ(Log(f), (std::vector<std::string>{"Supplier Pay - Enviando Faturamento ...NFE 1010|preto",
                                              "Supplier Pay recusou a nota 10|vermelho|negrito",
                                              "Supplier Pay - Enviando Faturamento ...NFE 1011|preto",
                                              "Supplier Pay - Faturamento OK|verde|negrito"}));
  // The refused invoice moves from 'A' to 'P' while the next one keeps 'A': a failure is handled
  // per invoice and does not end the loop.
  EXPECT_EQ(Situacao(10), "P");
  EXPECT_EQ(Situacao(11), "A");
}

TEST_F(PosEmissaoTest, SupplierPayCancellationRunsOnceForACancelledInvoiceAndRaisesItsFailure) {
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET FORMA_ANALISE_CREDITO = 2");
  fx->Exec("UPDATE KORVA_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'TX-1'");
  Nota(10, "C");
  Nota(11, "A");  // not cancelled: nothing to ask
  fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET DATA_CANCELAMENTO = SYSDATE WHERE ID_NOTA_FISCAL = 10");
  TF_eDoc& f = Gerenciador(10, {10});
  // Invoice 11 goes first, so a call wrongly made for it would show in front of the expected one.
  f.cancelarFaturamentoSupplierPay(11);
  f.cancelarFaturamentoSupplierPay(10);
  EXPECT_EQ(chamadas, std::vector<std::string>{"CANCELARFATURAMENTO 10"});
  EXPECT_EQ(Log(f), (std::vector<std::string>{"Supplier Pay - Solicitando Cancelamento ...|preto",
                                              "Supplier Pay - Cancelamento Ok|verde|negrito"}));
  // A transaction left open would take in whatever runs next, so both the successful and the
  // failing call are checked for it.
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());

  falhas.insert("CANCELARFATURAMENTO 10");
  // Unlike the billing step, which logs a refusal and goes on, the cancellation raises it to the
  // caller. The change from 'C' to 'P' checked below has to survive that error.
  EXPECT_EQ(testkit::Raised([&] { f.cancelarFaturamentoSupplierPay(10); }), "Supplier Pay recusou a nota 10");
  EXPECT_EQ(Situacao(10), "P");
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
}

TEST_F(PosEmissaoTest, CardPreAuthorisationIsCheckedAgainstTheNewestHistoryRow) {
  CartaoCredito();
  Nota(10, "A");
  // `consulta` is the checkout's answer; `status`, `valor` and `dias` fill the newest history row;
  // `linhas` and `situacao` are the expected outcome.
  struct Caso {
    const char* nome;
    const char* consulta;
    double status;
    double valor;
    double dias;  // validity from now
    std::vector<std::string> linhas;
    const char* situacao;
  };
  const std::string consultando = "Integração Vendas Cartão - Consultando Pagamento ...NFE 1010|preto";
  // Apart from "paid", each case differs in one thing from the passing row (status 7, value 2000,
  // one day left). "paid" has 1500.5, the exact invoice total, so equality passes, while 1000 does
  // not. In the last case the row would pass, and the checkout's refusal alone puts the invoice
  // back.
  const Caso casos[] = {
      {"in force", "OK", 7, 2000, 1, {consultando}, "A"},
      {"paid", "OK", 2, 1500.5, 1, {consultando}, "A"},
      {"expired", "OK", 7, 2000, -1,
       {consultando, "A Pré Autorização do Cartão de Crédito do Pedido 900 expirou!|vermelho|negrito"}, "P"},
      {"denied", "OK", 3, 2000, 1,
       {consultando, "A Pré Autorização do Cartão de Crédito do Pedido 900 está com status (Negado)|vermelho|negrito"},
       "P"},
      {"unknown status", "OK", 9, 2000, 1,
       {consultando,
        "A Pré Autorização do Cartão de Crédito do Pedido 900 está com status (Chargeback)|vermelho|negrito"},
       "P"},
      {"below the invoice", "OK", 7, 1000, 1,
       {consultando,
        "O Valor da Nota Fiscal (1.500,50) ultrapassa o valor Pré Autorizado no Cartão de Crédito (1.000,00)"
        "|vermelho|negrito"},
       "P"},
      {"checkout refuses", "Pedido sem link de pagamento", 7, 2000, 1,
       {consultando, "Pedido sem link de pagamento|vermelho|negrito"}, "P"},
  };
  // Taken once, so the history rows keep their distances from case to case; with a whole day of
  // margin the running time of the test does not matter.
  const core::TDateTime agora = core::Now();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A failing case leaves the invoice in 'P', so it is put back to 'A' before the next one.
    fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 10");
    fx->Exec("DELETE FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO");
    // An older row that would pass: only the newest counts.
    fx->Seed("KORVA_VEN.HISTORICO_TRANSACAO_CARTAO",
             {{{"ID_HISTORICO_TRANSACAO_CARTAO", 1}, {"SEQUENCIAL_PEDIDO", 900},
               {"DATA", core::Variant::FromDate(agora - 3)}, {"OPERACAO", "F"}, {"STATUS", 7}, {"VALOR", 5000},
               {"VIGENCIA_AUTORIZACAO", core::Variant::FromDate(agora + 10)}},
              {{"ID_HISTORICO_TRANSACAO_CARTAO", 2}, {"SEQUENCIAL_PEDIDO", 900},
               {"DATA", core::Variant::FromDate(agora - 1)}, {"OPERACAO", "F"}, {"STATUS", c.status},
               {"VALOR", c.valor}, {"VIGENCIA_AUTORIZACAO", core::Variant::FromDate(agora + c.dias)}}});
    integracoes->consulta["900"] = c.consulta;
    TF_eDoc& f = Gerenciador(10, {10});
    f.consultarPagamentosCartao();
    EXPECT_EQ(Log(f), c.linhas);
    EXPECT_EQ(Situacao(10), c.situacao);
    // The log belongs to the form; releasing it gives the next case an empty one.
    Libera();
  }
}

TEST_F(PosEmissaoTest, CardCaptureFailurePutsTheInvoiceBackAndWithoutCardSalesNoCheckoutIsMade) {
  TF_eDoc& sem = Gerenciador(10, {10});
  Nota(10, "A");
  // Without a card sale on the order no checkout is created and nothing is logged, not even a
  // heading. CartaoCredito then turns the same order into a card sale for the second half.
  sem.capturarVendasCartao();
  EXPECT_EQ(integracoes->checkouts, 0);
  EXPECT_TRUE(Log(sem).empty());
  Libera();

  CartaoCredito();
  integracoes->captura["900"] = "Transação não autorizada";
  TF_eDoc& f = Gerenciador(10, {10});
  f.capturarVendasCartao();
  // The service's text goes into the log unchanged, in red, and no "Transação OK" line follows.
  EXPECT_EQ(Log(f), (std::vector<std::string>{
                        "Integração Vendas Cartão - Atualizando valor da transação ...NFE 1010|preto",
                        "Transação não autorizada|vermelho|negrito"}));
  EXPECT_EQ(Situacao(10), "P");
}

// --- trips and traceability ----------------------------------------------------------------------------

class ViagensTest : public PosEmissaoTest {
protected:
  void SetUp() override {
    PosEmissaoTest::SetUp();
    // Monitoring hangs on the carrier: 40 gets the flag, while 41 is seeded without it and so
    // keeps load list 80 out of the trip XML.
    fx->Exec("UPDATE KORVA_VEN.TRANSPORTADORA SET UTILIZA_SISTEMA_MONITORAMENTO = 1 WHERE ID_TRANSPORTADORA = 40");
    fx->Seed("KORVA_VEN.TRANSPORTADORA", {{{"ID_TRANSPORTADORA", 41}, {"ID_ENTIDADE", 400}}});
    // 77 ready; 78 still has an invoice in issue; 79 already sent (protocol
    // 555) with its only invoice cancelled; 80's carrier does not monitor;
    // 81 sent, one invoice still issued.
    fx->Seed("KORVA_VEN.ROMANEIO",
             {{{"SEQUENCIAL_ROMANEIO", 78}, {"CODIGO_EMPRESA", 1}, {"ID_TRANSPORTADORA", 40}},
              {{"SEQUENCIAL_ROMANEIO", 79}, {"CODIGO_EMPRESA", 1}, {"ID_TRANSPORTADORA", 40},
               {"STATUS_MONITORAMENTO", "A"}, {"PROTOCOLO_ENVIO_MONI", 555}},
              {{"SEQUENCIAL_ROMANEIO", 80}, {"CODIGO_EMPRESA", 1}, {"ID_TRANSPORTADORA", 41}},
              {{"SEQUENCIAL_ROMANEIO", 81}, {"CODIGO_EMPRESA", 1}, {"ID_TRANSPORTADORA", 40},
               {"STATUS_MONITORAMENTO", "M"}, {"PROTOCOLO_ENVIO_MONI", 556}}});
    // These invoices share order 900 and differ in load list through their outgoing notes. The
    // last argument is the note's own situation: 'G' on load list 78 marks the one still in issue,
    // and 'C' goes with the cancelled invoices.
    Nota(10, "A", 77);
    Nota(11, "A", 78, 900, "G");
    Nota(12, "C", 79, 900, "C");
    Nota(13, "A", 80);
    Nota(14, "C", 81, 900, "C");
    Nota(15, "A", 81);
  }
};

TEST_F(ViagensTest, TripXmlGoesOnlyForReadyMonitoredLoadListsAndEachOutcomeIsLogged) {
  struct Caso {
    const char* nome;
    nf::edoc::TResultadoViagem resultado;
    std::vector<std::string> linhas;
  };
  const std::string inicio = "Iniciando o envio do XML da Viagem... Romaneio: 77|preto";
  // The protocol decides: 12 is logged as a success, while 0 and -1 become "Erro: " plus the
  // message. "!" makes the service raise, which is caught and logged with the load list number
  // instead of ending the run.
  const Caso casos[] = {
      {"accepted", {"", "", 12, "12 - Viagem importada"},
       {" |preto", inicio, "Envio do XML Concluído!|verde|negrito", "12 - Viagem importada|verde|negrito"}},
      {"refused", {"", "", 0, "0 - Placa inválida"}, {" |preto", inicio, "Erro: 0 - Placa inválida|vermelho|negrito"}},
      {"not configured", {"", "", -1, "URL do webservice não está parametrizado!"},
       {" |preto", inicio, "Erro: URL do webservice não está parametrizado!|vermelho|negrito"}},
      {"raised", {"", "", 0, "!"},
       {" |preto", inicio,
        "Falha ao enviar o XML da Viagem Monitoramento do Romaneio: 77. Erro: Tempo esgotado|vermelho|negrito"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    chamadas.clear();
    integracoes->viagens[77] = c.resultado;
    TF_eDoc& f = Gerenciador(10, {10, 11, 12, 13, 14, 15});
    f.enviarXMLViagem();
    // Six selected invoices on five load lists lead to one call: 78 is still in issue, 79 and 81
    // were sent before, and the carrier of 80 does not monitor. The outcome of the call changes
    // the log, not the choice.
    EXPECT_EQ(chamadas, std::vector<std::string>{"EnviarViagemMonitoramento 77 1 log"});
    EXPECT_EQ(Log(f), c.linhas);
    Libera();
  }
}

TEST_F(ViagensTest, MonitoringButtonSendsTheTripXmlOnConfirmationWhateverTheCompanysSetting) {
  integracoes->viagens[77] = {"", "", 3, "3 - Viagem importada"};
  TF_eDoc& f = Gerenciador(10, {10});
  // SetUp switched the company's parameter off; this makes sure of it, because the button has to
  // work regardless.
  ASSERT_FALSE(f.utilizaSistemaMonitoramento);
  f.BtnMonitoramento->SetEnabled(true);
  dialogs->Expect("Confirma o envio do XML Viagem para Monitoramento?", ui::mrNo);
  f.BtnMonitoramentoClick(nullptr);
  // Answering No must leave without a call. The same form then takes the Yes, which shows that the
  // refusal does not block a second try.
  EXPECT_TRUE(chamadas.empty());
  dialogs->Expect("Confirma o envio do XML Viagem para Monitoramento?", ui::mrYes);
  f.BtnMonitoramentoClick(nullptr);
  EXPECT_EQ(chamadas, std::vector<std::string>{"EnviarViagemMonitoramento 77 1 log"});
}

TEST_F(ViagensTest, TripCancellationSkipsLoadListsWithAnInvoiceStillIssued) {
  integracoes->cancelamentos[79] = {"", "", 7, "7 - Viagem cancelada"};
  TF_eDoc& f = Gerenciador(12, {10, 11, 12, 13, 14, 15});
  f.cancelarXMLViagem();
  // Load list 79 qualifies with protocol 555 and its one invoice cancelled. 81 has protocol 556
  // and a cancelled invoice too, but invoice 15 is still 'A', so its trip stays.
  EXPECT_EQ(chamadas, std::vector<std::string>{"CancelarViagemMonitoramento 555 79 [] 1 log"});
  // The service's message appears twice, once behind the manager's own text and once as a separate
  // line.
  EXPECT_EQ(Log(f), (std::vector<std::string>{"|preto", "Iniciando o cancelamento da Integração da Viagem...|preto",
                                              "Integração Viagem Cancelada! 7 - Viagem cancelada|verde|negrito",
                                              "7 - Viagem cancelada|verde|negrito"}));
}

TEST_F(ViagensTest, TraceabilityFailureWritesNothingAndTheNextLoadListFollows) {
  fx->Exec("UPDATE KORVA_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 1");
  // Note 511 was seeded as 'G', still in issue; with 'I' load list 78 is ready as well and can
  // follow the failing 77.
  fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET SITUACAO = 'I'");
  integracoes->falhaSafeTrace.insert(77);
  TF_eDoc& f = Gerenciador(10, {10, 11});
  f.enviarXMLSafeTrace();
  EXPECT_EQ(chamadas, (std::vector<std::string>{"EnviarSafeTrace 77 1", "EnviarSafeTrace 78 1"}));
  // 77 shows its heading and then no outcome, which is how this step differs from the trip XML,
  // whose failure is logged in red.
  EXPECT_EQ(Log(f), (std::vector<std::string>{" |preto", "Iniciando o envio do XML da Safe Trace... Romaneio: 77|preto",
                                              " |preto", "Iniciando o envio do XML da Safe Trace... Romaneio: 78|preto",
                                              "Envio do XML Concluído!|verde|negrito"}));
}

TEST_F(ViagensTest, RestMonitoringSendsTheLoadListsOfKey14WhenTheCompanyUsesIt) {
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'T'");
  fx->Exec("UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '0' WHERE SEQUENCIAL_ROMANEIO = 80");
  // This road reads load lists from key 14 and not from the selected invoices, which is why the
  // selection holds invoice 10 alone. 77 has no status and 80 has '0', and both go; 78 is still in
  // issue and 79 was sent. The carrier of 80 does not monitor, which does not hold it back here.
  for (int r : {77, 78, 79, 80}) nf::InsereClausulaIn(14, core::Variant(r));
  integracoes->rest[77] = {true, "Viagem 4411 criada"};
  integracoes->rest[80] = {false, "Motorista sem cadastro"};
  TF_eDoc& f = Gerenciador(10, {10});
  f.enviarMonitoramentoViagens();
  EXPECT_EQ(chamadas, (std::vector<std::string>{"FormShow 77", "btn_EnviaClick 77 1", "FormShow 80",
                                                "btn_EnviaClick 80 1"}));
  // The heading is written once, followed by a blank line and the outcome of each load list in the
  // order of the calls.
  EXPECT_EQ(Log(f), (std::vector<std::string>{"Iniciando Integração Trafegus|preto", " |preto",
                                              "Envio da Integração da Viagem Concluída!|verde|negrito",
                                              "Viagem 4411 criada|verde|negrito", " |preto",
                                              "Erro: Motorista sem cadastro|vermelho|negrito"}));
  Libera();

  // A company on the SOAP layout: nothing, not even the heading.
  fx->Exec("UPDATE KORVA_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'R'");
  // The calls of the first half are removed, so that an empty list proves the second form asked
  // for nothing.
  chamadas.clear();
  TF_eDoc& g = Gerenciador(10, {10});
  g.enviarMonitoramentoViagens();
  EXPECT_TRUE(chamadas.empty());
  EXPECT_TRUE(Log(g).empty());
}

// --- bank slips -----------------------------------------------------------------------------------------

class BoletosTest : public PosEmissaoTest {
protected:
  void SetUp() override {
    PosEmissaoTest::SetUp();
    // The rows form a chain: the parameters name account 20 as the default, the account belongs to
    // agency 3 and that to bank 341. The remittance type that picks the road is a column of this
    // account.
    fx->Seed("KORVA_FIN.BANCO", {{{"CODIGO_BANCO", 341}, {"NOME", "Itaú"}}});
    fx->Seed("KORVA_FIN.AGENCIA", {{{"SEQUENCIAL_AGENCIA", 3}, {"CODIGO_BANCO", 341}, {"CODIGO_AGENCIA", "0123"}}});
    // NUMERO_BOLETO is the last number given, so the next slips of this account get 101 and 102.
    fx->Seed("KORVA_FIN.CONTA_CORRENTE", {{{"SEQUENCIAL_CONTA_CORRENTE", 20}, {"SEQUENCIAL_AGENCIA", 3},
                                           {"NUMERO_CONTA", "12345"}, {"DIGITO_CONTA", "6"}, {"NUMERO_BOLETO", 100}}});
    fx->Seed("KORVA_FIN.PARAMETROS", {{{"CODIGO_EMPRESA", 1}, {"SEQ_CONTA_CORRENTE_DEFAULT", 20}}});
    fx->Seed("KORVA_FIN.ESPECIE_COBRANCA", {{{"ID_ESPECIE_COBRANCA", 3}, {"DESCRICAO", "Boleto"}, {"TIPO", "CO"}},
                                            {{"ID_ESPECIE_COBRANCA", 4}, {"DESCRICAO", "Duplicata"}, {"TIPO", "CA"}}});
    // Homologation is kept per pair of charge kind and account; without this row the slip form
    // road stops with a warning for kind 3 on account 20.
    fx->Seed("KORVA_FIN.HOMOLOGACAO_BOLETO", {{{"ID_HOMOLOGACAO_BOLETO", 1}, {"ID_ESPECIE_COBRANCA", 3},
                                               {"SEQUENCIAL_CONTA_CORRENTE", 20}, {"HOMOLOGADO", 1}}});
    Nota(10, "A");
    Titulo(7001, 510);
    Titulo(7002, 510);
  }
  void Titulo(int id, int nota, const testkit::Row& extra = {}) {
    testkit::Row row = {{"SEQUENCIAL_TITULO_RECEBER", id}, {"CODIGO_EMPRESA", 1}, {"NOTA_SAIDA", nota},
                        {"VALOR", 750.25}, {"ID_ESPECIE_COBRANCA", 3}, {"SEQUENCIAL_CONTA_CORRENTE", 20}};
    // `extra` is appended and never replaces a default, unlike in SeedNFe, so it must not name one
    // of the columns above.
    for (const auto& c : extra) row.push_back(c);
    fx->Seed("KORVA_FIN.TITULO_RECEBER", {row});
    // The receivable is tied to the note twice, by its own NOTA_SAIDA column and by this relation
    // row. A case further down empties the column to show that the relation is enough.
    fx->Seed("KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
             {{{"SEQUENCIAL_TITULO_RECEBER", id}, {"SEQUENCIAL_NOTA_SAIDA", nota}}});
  }
  // The manager as the invoice browser opens it: the NF-e page alone.
  static void SomenteNFe(TF_eDoc& f) {
    // The slip steps run with the NF-e tab as the one visible page; the other seven are hidden.
    for (ui::TTabSheet* t : {f.TabSheetNFe, f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetRomaneio, f.TabSheetOrdemCompra,
                             f.TabSheetViagem, f.TabSheetMDFe, f.TabSheetDFe})
      t->TabVisible = t == f.TabSheetNFe;
  }
  // The selection of the invoice page, as the send road holds it.
  db::TQuery& Selecao(TF_eDoc& f) { return f.selecionarNFe(); }
};

TEST_F(BoletosTest, RemittanceTypeOfTheDefaultAccountPicksTheRoad) {
  struct Caso {
    const char* tipo;  // nullptr: the column is Null
    const char* esperado;
    bool gera, registra;
  };
  // A Null type counts as SM and takes the slip form, PM and PA register the slips with the
  // service, and CN does neither, so the two flags are not opposites.
  const Caso casos[] = {{nullptr, "SM", true, false}, {"SM", "SM", true, false}, {"PM", "PM", false, true},
                        {"PA", "PA", false, true},    {"CN", "CN", false, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    chamadas.clear();
    // The value is bound rather than written into the statement, so that Null can go through the
    // same update.
    fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = :T",
             {db::Bind{"T", c.tipo ? core::Variant(c.tipo) : core::Variant::Null()}});
    TF_eDoc& f = Gerenciador(10, {});
    SomenteNFe(f);
    EXPECT_EQ(f.retornarTipoRemessa(), c.esperado);
    f.gerenciarBoletosNFe(Selecao(f));
    bool gerou = std::find_if(chamadas.begin(), chamadas.end(), [](const std::string& s) {
                   return s.rfind("GerenciarGeracaoBoleto", 0) == 0;
                 }) != chamadas.end();
    bool registrou = std::find_if(chamadas.begin(), chamadas.end(), [](const std::string& s) {
                       return s.rfind("IncluirBoletosPlugBoleto", 0) == 0;
                     }) != chamadas.end();
    EXPECT_EQ(gerou, c.gera);
    EXPECT_EQ(registrou, c.registra);
    Libera();
  }
}

TEST_F(BoletosTest, SlipScreenRoadFillsKeysChecksHomologationAndClearsTheKeys) {
  // `prepara` changes the state that the loop has just reset, before the form is created; `avisos`
  // are the dialogs in order; `chave7` and `chave9` are what the key lists hold after the run.
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    std::vector<std::string> avisos;
    std::vector<std::string> chamadas;
    std::vector<std::string> linhas;
    const char* chave7;
    const char* chave9;
  };
  const std::string geracao = "GerenciarGeracaoBoleto opEnviar true false [7:10] [9:510]";
  // A receivable that already has a digitable line turns opEnviar into opReenviar. A missing
  // homologation stops the run after the form was created, so "liberada" follows without a
  // generation. When duplicata charges every note no form is created, and invoice 10 stays under
  // key 7.
  const Caso casos[] = {
      {"homologated account", [] {}, {},
       {"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir true", geracao, "liberada"},
       {"|preto", "Iniciando geração e envio dos Boletos...|preto", "Geração dos Boletos Concluída...|verde|negrito"},
       "", ""},
      {"first row already has a digitable line",
       [this] { fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL = '34191.23456' WHERE "
                         "SEQUENCIAL_TITULO_RECEBER = 7001"); },
       {},
       {"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir true",
        "GerenciarGeracaoBoleto opReenviar true false [7:10] [9:510]", "liberada"},
       {"|preto", "Iniciando geração e envio dos Boletos...|preto", "Geração dos Boletos Concluída...|verde|negrito"},
       "", ""},
      {"account not homologated",
       [this] { fx->Exec("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO"); },
       {"ATENÇÃO: Não está homologada a impressão de boleto para a conta 12345-6, espécie de cobrança 00003  e "
        "não será possível a emissão do boleto, por favor, contacte o administrador do sistema!"},
       {"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir true", "liberada"},
       {"|preto"}, "", ""},
      {"charged through Supplier Pay",
       [this] {
         // The homologation is missing here too, but the authorisation code on the receivables
         // exempts them, so the generation is expected without a warning.
         fx->Exec("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO");
         fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = 'SP-9'");
       },
       {},
       {"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir true", geracao, "liberada"},
       {"|preto", "Iniciando geração e envio dos Boletos...|preto", "Geração dos Boletos Concluída...|verde|negrito"},
       "", ""},
      {"every note charged by duplicata",
       [this] { fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 4"); }, {}, {}, {}, "10", ""},
      // The check finds the receivables through their relation to the note,
      // as the slip form's selection does, not through their own note column.
      {"receivables related to the note only",
       [this] {
         // The loop below does not give NOTA_SAIDA its value back, so this case has to stay last
         // unless the loop also restores that column.
         fx->Exec("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO");
         fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NOTA_SAIDA = NULL");
       },
       {"ATENÇÃO: Não está homologada a impressão de boleto para a conta 12345-6, espécie de cobrança 00003  e "
        "não será possível a emissão do boleto, por favor, contacte o administrador do sistema!"},
       {"CriarImpressaoBoleto", "Empresa 1", "EnviaBoletoApenasSeNaoExistir true", "liberada"},
       {"|preto"}, "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The homologation row is deleted before it is inserted, since the case before may or may not
    // have removed it. The columns reset below go back to Null for the same reason.
    fx->Exec("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO");
    fx->Seed("KORVA_FIN.HOMOLOGACAO_BOLETO", {{{"ID_HOMOLOGACAO_BOLETO", 1}, {"ID_ESPECIE_COBRANCA", 3},
                                               {"SEQUENCIAL_CONTA_CORRENTE", 20}, {"HOMOLOGADO", 1}}});
    fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL = NULL, SUPPLIER_CODIGO_AUTORIZACAO = NULL");
    fx->Exec("UPDATE KORVA_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = NULL");
    c.prepara();
    // The warning shows the account as number and digit, 12345-6, and charge kind 3 padded to five
    // places, 00003.
    for (const auto& a : c.avisos) dialogs->Expect(a);
    chamadas.clear();
    TF_eDoc& f = Gerenciador(10, {});
    SomenteNFe(f);
    f.gerenciarBoletosNFe(Selecao(f));
    EXPECT_EQ(chamadas, c.chamadas);
    EXPECT_EQ(Log(f), c.linhas);
    EXPECT_EQ(Chave(7), c.chave7);
    EXPECT_EQ(Chave(9), c.chave9);
    // Checked inside the loop, so a dialog that did not appear is reported under its own case.
    dialogs->VerifyDone();
    Libera();
  }
}

TEST_F(BoletosTest, RegistrationRoadNumbersTheSlipsRegistersReadsBackPrintsAndClearsItsKeys) {
  fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM'");
  // This receivable and the next must stay out: 7003 belongs to the right note but has a
  // settlement date, and 7004 is open but belongs to note 599.
  Titulo(7003, 510, {{"DATA_BAIXA", core::Variant::FromDate(core::EncodeDate(2026, 3, 1))}});  // settled
  Titulo(7004, 599);  // another note's
  TF_eDoc& f = Gerenciador(10, {});
  SomenteNFe(f);
  f.gerenciarBoletosNFe(Selecao(f));
  // Numbers continue from the account's 100, and the slips have them before the registration is
  // asked. Reading back and printing then follow for the same two receivables.
  EXPECT_EQ(chamadas, (std::vector<std::string>{
                          "IncluirBoletosPlugBoleto 7001;101 7002;102",
                          "BaixarBoletoPlugBoleto 7001 7002 GESTAO_VENDAS E-DOC []",
                          "SolicitarImpressaoBoletosPlugBoleto 7001 7002 Print []"}));
  EXPECT_EQ(Log(f), std::vector<std::string>{"Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...|preto"});
  // Nothing of the run may stay: the keys are emptied, the parameter query is closed and the
  // cursor is back to normal.
  for (int chave : {9, 10, 12, 13}) EXPECT_EQ(Chave(chave), "") << chave;
  EXPECT_FALSE(f.Q_ParametrosPlugBoleto.Active());
  EXPECT_EQ(ui::Screen()->Cursor, ui::crDefault);
  Libera();

  // Slips that already have their bank numbers keep them.
  chamadas.clear();
  TF_eDoc& g = Gerenciador(10, {});
  SomenteNFe(g);
  g.registrarBoletosPlugBoleto();
  EXPECT_EQ(chamadas.at(0), "IncluirBoletosPlugBoleto 7001;101 7002;102");
  // The counter still stands at 102, so the second run drew no numbers; drawing again for two
  // slips would have moved it to 104.
  EXPECT_EQ(fx->Scalar("SELECT NUMERO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE").AsInteger(), 102);
}

TEST_F(BoletosTest, LoadListPageChargesEveryNoteOfTheGridsLoadListsAndTheirMasters) {
  fx->Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PA'");
  // With bank numbers already in place none has to be drawn from the account, and the N prefix
  // makes these recognisable in the recorded call.
  fx->Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = 'N' || SEQUENCIAL_TITULO_RECEBER");
  // Load list 76 travels with 77 (its master); its note is charged too.
  fx->Seed("KORVA_VEN.ROMANEIO", {{{"SEQUENCIAL_ROMANEIO", 76}, {"CODIGO_EMPRESA", 1},
                                   {"SEQUENCIAL_ROMANEIO_MESTRE", 77}, {"TRANSBORDO_CARGA", 1}}});
  // Invoice 11 is still in typing and nothing here ticks it; it is charged because of its load
  // list.
  Nota(11, "D", 76);
  Titulo(7011, 511, {{"NUMERO_TITULO_BANCO", "N7011"}});
  // Key 14 names just 77, so 76 has to come in through its master.
  nf::InsereClausulaIn(14, core::Variant(77));
  host->Expect("F_eDoc", [this](ui::TForm& form) {
    TF_eDoc& f = static_cast<TF_eDoc&>(form);
    f.registrarBoletosPlugBoleto();
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarRomaneio();
  Libera();
  EXPECT_EQ(chamadas.at(0), "IncluirBoletosPlugBoleto 7001;N7001 7002;N7002 7011;N7011");
}

// --- undoing a load list's billing -----------------------------------------------------------------------

class DesfazerTest : public PosEmissaoTest {
protected:
  void SetUp() override {
    PosEmissaoTest::SetUp();
    // The order carries goods that entered through a product account: the
    // webhook API hears of the reclassification.
    fx->Seed("KORVA_MAT.MATERIAL", {{{"CODIGO_MATERIAL", 55}, {"DESCRICAO", "Carne"}, {"TIPO_ITEM_EFD", "04"}}});
    // These rows link product 8 to product account 60, and order item 9001 to that account as its
    // entry, with one box on the item. Removing the box is enough to keep the webhook from being
    // called, which two tests below make use of.
    fx->Seed("KORVA_VEN.PRODUTO", {{{"SEQUENCIAL_PRODUTO", 8}, {"DESCRICAO", "Dianteiro"}, {"CODIGO_MATERIAL", 55}}});
    fx->Seed("KORVA_VEN.CONTA_CORRENTE_PRODUTO",
             {{{"SEQUENCIAL_CONTA_CORRENTE_PRODUTO", 60}, {"SEQUENCIAL_PRODUTO", 8}}});
    fx->Seed("KORVA_VEN.ITEM_PEDIDO", {{{"SEQUENCIAL_ITEM_PEDIDO", 9001}, {"SEQUENCIAL_PEDIDO", 900},
                                        {"SEQUENCIAL_PRODUTO", 8}, {"SEQ_CONTA_CORRENTE_ENTRADA", 60}}});
    fx->Seed("KORVA_VEN.ITEM_PEDIDO_LOTE", {{{"ID_ITEM_PEDIDO_LOTE", 1}, {"SEQUENCIAL_ITEM_PEDIDO", 9001}}});
    fx->Seed("KORVA_MAT.INTEGRACAO_API",
             {{{"ID_INTEGRACAO_API", 1}, {"NOME", "TramontaWebhooks"}, {"URL", "https://hooks.local"}}});
    fx->Seed("KORVA_MAT.INTEGRACAO_RECURSO",
             {{{"ID_INTEGRACAO_RECURSO", 1}, {"ID_INTEGRACAO_API", 1}, {"NOME_RECURSO", "Reclassificacao"}}});
    Nota(10, "D");
  }
  // Opens the manager on load list 77 and clicks "Desfazer Faturamento";
  // what the click raised.
  std::string Desfaz() {
    nf::InsereClausulaIn(14, core::Variant(77));
    std::string erro;
    host->Expect("F_eDoc", [&erro](ui::TForm& form) {
      TF_eDoc& f = static_cast<TF_eDoc&>(form);
      f.marcarRomaneio(1);
      // Raised returns the text of the exception, or an empty string when there was none, so a
      // test tells success from refusal by the result.
      erro = testkit::Raised([&f] { f.btnDesfazerClick(nullptr); });
      // Checked after success, error and refusal alike: the undo must not leave the send button
      // disabled.
      EXPECT_TRUE(f.btnEnvia->Enabled());
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
    return erro;
  }
  std::string Pedido() {
    // Reads the mark set by the recorded package: 'DESFEITO' when the undo was kept, empty when it
    // was rolled back or did not run.
    return fx->Scalar("SELECT OBS_CONT FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 900").AsString();
  }
};

TEST_F(DesfazerTest, WebhookIsPostedOnlyAfterTheDatabaseUndidTheBilling) {
  dialogs->Expect("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", ui::mrYes);
  dialogs->Expect("Processamento Concluído!", ui::TMsgDlgType::mtInformation);
  EXPECT_EQ(Desfaz(), "");
  // The package gets load list and order, the webhook the load list alone. Their order is the
  // point: posting first would announce an undo that the database might still refuse.
  EXPECT_EQ(chamadas, (std::vector<std::string>{"DESFAZER_FATURAMENTO 77 900", "Post_Reclassificacao 77 D FAT N"}));
  EXPECT_EQ(Pedido(), "DESFEITO");
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
}

TEST_F(DesfazerTest, AWebhookFailureRollsTheUndoBackAndEndsIt) {
  // An answer other than "OK" is taken as a failure and becomes the second line of the raised
  // text.
  integracoes->reclassificacao = "Reclassificação sem itens no estoque";
  dialogs->Expect("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", ui::mrYes);
  EXPECT_EQ(Desfaz(), "Erro ao comunicar com o WebHooks \rReclassificação sem itens no estoque");
  EXPECT_EQ(chamadas, (std::vector<std::string>{"DESFAZER_FATURAMENTO 77 900", "Post_Reclassificacao 77 D FAT N"}));
  // The package did run, as the calls show, yet its mark is gone: the update was part of the
  // transaction that the failure rolled back.
  EXPECT_EQ(Pedido(), "");
  EXPECT_FALSE(db::DatabaseByName(nf::kDataBase).InTransaction());
}

TEST_F(DesfazerTest, WithoutReclassifiedGoodsOrWithoutTheResourceNothingIsPosted) {
  const std::function<void()> casos[] = {
      [this] { fx->Exec("DELETE FROM KORVA_VEN.ITEM_PEDIDO_LOTE"); },
      [this] { fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'Pedido'"); },
      [this] { fx->Exec("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = NULL"); },
  };
  for (size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(i);
    casos[i]();
    chamadas.clear();
    dialogs->Expect("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", ui::mrYes);
    dialogs->Expect("Processamento Concluído!", ui::TMsgDlgType::mtInformation);
    EXPECT_EQ(Desfaz(), "");
    // The undo still runs and completes with its dialog; just the post is left out.
    EXPECT_EQ(chamadas, std::vector<std::string>{"DESFAZER_FATURAMENTO 77 900"});
  }
}

TEST_F(DesfazerTest, RetainedIcmsStUnitsGoBackToTheEntryItemOfEachUndoneNote) {
  fx->Exec("DELETE FROM KORVA_VEN.ITEM_PEDIDO_LOTE");  // no webhook here
  fx->Seed("KORVA_VEN.PEDIDO", {{{"SEQUENCIAL_PEDIDO", 901}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 3001},
                                 {"SEQUENCIAL_ROMANEIO", 77}}});
  Nota(11, "D", 77, 901);
  fx->Seed("KORVA_MAT.ITEM_ENTRADA",
           {{{"ID_ITEM_ENTRADA", 1}, {"SEQUENCIAL_NOTA_ENTRADA", 3000}, {"CODIGO_MATERIAL", 55},
             {"QUANTIDADE", 100}},
            {{"ID_ITEM_ENTRADA", 2}, {"SEQUENCIAL_NOTA_ENTRADA", 3001}, {"CODIGO_MATERIAL", 55},
             {"QUANTIDADE", 40}}});
  // The arguments are row id, entry note, outgoing note, units used and units still available.
  // Material 55 is fixed to match the entry items.
  auto controle = [](int id, int entrada, int saida, double usadas, double disponiveis) {
    return testkit::Row{{"ID_CONTROLE_ICMSST_RETIDO", id}, {"SEQUENCIAL_NOTA_ENTRADA", entrada},
                        {"CODIGO_MATERIAL", 55},           {"SEQUENCIAL_NOTA_SAIDA", saida},
                        {"UNIDADES_UTILIZADAS", usadas},   {"UNIDADES_DISPONIVEIS", disponiveis}};
  };
  fx->Seed("KORVA_VEN.CONTROLE_ICMSST_RETIDO",
           {controle(1, 3000, 510, 30, 0), controle(2, 3000, 520, 50, 20), controle(3, 3000, 530, 10, 20),
            // Note 511 used entry 3001, all of whose other units are used.
            controle(4, 3001, 511, 10, 0), controle(5, 3001, 540, 40, 0)});
  // One question and one completion message cover both orders of the load list, 900 and 901; the
  // dialogs do not repeat per note.
  dialogs->Expect("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", ui::mrYes);
  dialogs->Expect("Processamento Concluído!", ui::TMsgDlgType::mtInformation);
  EXPECT_EQ(Desfaz(), "");
  auto disponiveis = [this](int id) {
    return fx->Scalar("SELECT UNIDADES_DISPONIVEIS FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE "
                      "ID_CONTROLE_ICMSST_RETIDO = " + std::to_string(id)).AsFloat();
  };
  // The 30 units of the undone note 510 no longer count as used, which raises row 2 from 20 to 40.
  // Row 3 has the same entry and keeps its 20, since one row per entry item takes the correction.
  EXPECT_EQ(disponiveis(2), 40);  // 100 - 50 - 10: the first of the other notes' rows
  EXPECT_EQ(disponiveis(3), 20);
  EXPECT_EQ(disponiveis(5), 0);   // 40 - 40: nothing to give back
  EXPECT_EQ(fx->Scalar("SELECT COUNT(*) FROM KORVA_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA IN "
                       "(510, 511)").AsInteger(), 0);
}

TEST_F(DesfazerTest, AnAuthorisedInvoiceWithoutBilledOrderIsRefused) {
  fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'A'");
  dialogs->Expect("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!",
                  ui::TMsgDlgType::mtWarning);
  // "Operation aborted" is the text of a silent abort: the user sees the warning above and no
  // second message.
  EXPECT_EQ(Desfaz(), "Operation aborted");
  EXPECT_TRUE(chamadas.empty());

  // A note that came from a billed order may be undone.
  fx->Exec("UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO_FATURADO = 880");
  dialogs->Expect("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?", ui::mrNo);
  // The No aborts with the same text as the refusal above; what shows that the check was passed
  // this time is the question itself, which the dialog list expects instead of the warning.
  EXPECT_EQ(Desfaz(), "Operation aborted");
  EXPECT_TRUE(chamadas.empty());
}

// --- technical notes and point-of-sale lookups -------------------------------------------------------------

TEST_F(PosEmissaoTest, TechnicalNoteIsInForceFromItsDateForTheManifestsModelAndEnvironment) {
  // Manifest 1 names no model and is treated as 58; 2 has model 59 and so meets a different row of
  // the technical notes.
  fx->Seed("KORVA_FIS.MDFE", {{{"ID_MDFE", 1}, {"CODIGO_EMPRESA", 1}},
                              {{"ID_MDFE", 2}, {"CODIGO_EMPRESA", 1}, {"MODELO_CODIGO_DOCUMENTO", "59"}}});
  auto nota = [](const char* ambiente, const char* modelo, core::TDateTime data) {
    return testkit::Row{{"CODIGO_NOTA", "2021.001"}, {"VERSAO", "1.01"}, {"MODELO", modelo},
                        {"AMBIENTE", ambiente}, {"DATA_VIGENCIA", core::Variant::FromDate(data)}};
  };
  fx->Seed("KORVA_PDV.NOTA_TECNICA", {nota("H", "58", core::EncodeDate(2026, 2, 1)),
                                      nota("P", "58", core::EncodeDate(2026, 6, 1)),
                                      nota("H", "59", core::EncodeDate(2020, 12, 1))});
  struct Caso {
    double mdfe;
    const char* ambiente;
    bool vigente;
  };
  // The first two cases hold while the clock stands between 1 February and 1 June 2026, the two
  // dates seeded for model 58.
  const Caso casos[] = {
      {1, "Homologação", true},   // model 58 by default, since February
      {1, "Produção", false},     // from June
      {1, "", false},             // no label: production
      {2, "Homologação", false},  // a date before 2021 never counts
      {3, "Homologação", false},  // no such manifest
  };
  TF_eDoc& f = CriaGerenciador();
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.mdfe) + " " + c.ambiente);
    // The environment is taken from the text of the label, so the caption has to be set before
    // each call.
    f.lblAmbiente->SetCaption(c.ambiente);
    EXPECT_EQ(f.notaTecnica2021001Vigente(c.mdfe), c.vigente);
  }
  // With no manifest row the date lookup still answers, with 1 January 2021, although the question
  // above is false for the same manifest 3. The date alone therefore does not mean that the note
  // applies.
  EXPECT_EQ(nf::edoc::vigenciaNotaTecnicaMDFe("2021.001", 1.01, 3, "Homologação"), core::EncodeDate(2021, 1, 1));
}

TEST_F(PosEmissaoTest, CouponAndInvoiceLookupsGiveEmptyValuesForMissingRows) {
  // Category 4 has both values and 5 is a row without them; together with the absent 9 they show
  // that an empty column and a missing row give the same empty text.
  fx->Seed("KORVA_PDV.CATEGORIA_PEDIDO", {{{"SEQUENCIAL_CATEGORIA_PEDIDO", 4}, {"CNPJ_INTERMEDIADOR", "11222333000144"},
                                           {"IDENTIFICACAO_PERFIL", "loja-x"}},
                                          {{"SEQUENCIAL_CATEGORIA_PEDIDO", 5}}});
  fx->Seed("KORVA_PDV.CUPOM", {{{"ID_CUPOM", 70}, {"CODIGO_EMPRESA", 2}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 4}}});
  // Invoices look up their category in this table and coupons in the point-of-sale one, so the
  // different values make a mix-up visible.
  fx->Seed("KORVA_VEN.CATEGORIA_PEDIDO", {{{"ID_CATEGORIA_PEDIDO", 6}, {"CNPJ_INTERMEDIADOR", "99888777000166"},
                                           {"IDENTIFICACAO_PERFIL", "marketplace"}}});
  Nota(10);
  fx->Exec("UPDATE KORVA_NFE.NOTA_FISCAL SET CATEGORIA = 6");
  EXPECT_EQ(nf::edoc::lerEmpresaCupom(fx->Database(), 70), 2);
  EXPECT_EQ(nf::edoc::lerEmpresaCupom(fx->Database(), 71), 0);
  EXPECT_EQ(nf::edoc::lerCategoriaCupom(70), 4);
  EXPECT_EQ(nf::edoc::lerCNPJIntermediadorCategoria(4), "11222333000144");
  EXPECT_EQ(nf::edoc::lerPerfilCategoria(4), "loja-x");
  EXPECT_EQ(nf::edoc::lerCNPJIntermediadorCategoria(5), "");
  EXPECT_EQ(nf::edoc::lerCNPJIntermediadorCategoria(9), "");
  EXPECT_EQ(nf::edoc::lerEmpresaNotaFiscal(10), 1);
  EXPECT_EQ(nf::edoc::lerEmpresaNotaFiscal(99), 0);
  EXPECT_EQ(nf::edoc::lerCNPJIntermediadorNota(10), "99888777000166");
  EXPECT_EQ(nf::edoc::lerPerfilCategoriaNota(10), "marketplace");
  // Start values that no row here would give: this lookup reports a missing manifest through its
  // result and has to leave both outputs as they were.
  double empresa = -1;
  std::string modelo = "x";
  EXPECT_FALSE(nf::edoc::lerEmpresaModeloMDFe(404, empresa, modelo));
  EXPECT_EQ(empresa, -1);
  EXPECT_EQ(modelo, "x");
}

}  // namespace
}  // namespace edoctest
