// The placeholders of the bank-slip, integration and certificate services
// and their installation slots.
#include "platform/core/Exceptions.h"
#include "edoc/ManagerEDoc.h"
#include "edoc/ServicosBoletos.h"
#include "edoc/ServicosCertificados.h"
#include "edoc/ServicosIntegracoes.h"
#include "platform/ui/Application.h"
#include <utility>

namespace nf::edoc {

namespace {

// The text goes both to the user's log and back to callers that compare a result with "OK", so it
// must never be that word. `passo` is inserted as given, so each placeholder passes the name the
// user should read.
std::string TextoIndisponivel(const std::string& passo) {
  return "O passo " + passo + " não está disponível nesta versão do módulo.";
}

// The red line in the manager's log; the text is also the caller's answer.
std::string AvisaIndisponivel(const std::string& passo) {
  // The text is built once, so the line shown and the answer returned are identical. The line goes
  // to the manager's own log even for a step that received a log control of its own, such as
  // IncluirBoletosPlugBoleto.
  std::string texto = TextoIndisponivel(passo);
  ManagerEDoc().exibirLog(texto, ui::clRed);
  return texto;
}

// --- bank slips -------------------------------------------------------------------

class ImpressaoBoletoIndisponivel : public IImpressaoBoleto {
public:
  // The setters accept and drop their values, so the usual sequence of create, configure and
  // generate runs unchanged up to the call that reports failure.
  void SetEmpresa(double) override {}
  void SetEnviaBoletoApenasSeNaoExistir(bool) override {}
  bool GerenciarGeracaoBoleto(TOperacaoBoleto, bool, bool) override {
    AvisaIndisponivel("GerenciarGeracaoBoleto");
    return false;
  }
  bool VisualizarDuplicata() override {
    AvisaIndisponivel("VisualizarDuplicata");
    // False also means "no rows" in the interface's contract; only the red line tells the two
    // cases apart.
    return false;
  }
};

class BoletosIndisponiveis : public IServicosBoletos {
public:
  // Answers a live object, never null, so the caller can drive it without a test and learns of the
  // missing step at the first operation.
  std::unique_ptr<IImpressaoBoleto> CriarImpressaoBoleto() override {
    return std::make_unique<ImpressaoBoletoIndisponivel>();
  }
  void IncluirBoletosPlugBoleto(db::TDataSet&, db::TDataSet&, ui::TRichEdit&) override {
    AvisaIndisponivel("IncluirBoletosPlugBoleto");
  }
  void BaixarBoletoPlugBoleto(db::TDataSet&, const std::string&, const std::string&, const std::string&) override {
    AvisaIndisponivel("BaixarBoletoPlugBoleto");
  }
  void SolicitarImpressaoBoletosPlugBoleto(db::TDataSet&, const std::string&, const std::string&,
                                           const std::string&) override {
    AvisaIndisponivel("SolicitarImpressaoBoletosPlugBoleto");
  }
};

// --- integrations -----------------------------------------------------------------

class CheckoutIndisponivel : public ICieloCheckout {
public:
  std::string CapturarTransacao(const std::string&, std::string& json) override {
    // Cleared so that a reply left in the caller's variable from an earlier call is not read as
    // this call's answer.
    json.clear();
    return AvisaIndisponivel("CapturarTransacao");
  }
  std::string ConsultarPagamentoCheckoutOrderNumber(const std::string&, std::string& json) override {
    json.clear();
    return AvisaIndisponivel("ConsultarPagamentoCheckoutOrderNumber");
  }
};

class MonitoramentoIndisponivel : public IMonitoramentoViagens {
public:
  void SetCodigoEmpresa(int) override {}
  void SetSequencialRomaneio(double) override {}
  void FormShow() override {}
  // The text is kept because the caller reads the outcome afterwards through Retorno(); before the
  // click Retorno() is empty. ViagemFaturada() stays false either way, so the trip counts as not
  // accepted.
  void btn_EnviaClick() override { retorno_ = AvisaIndisponivel("Monitoramento de Viagens (REST)"); }
  bool ViagemFaturada() const override { return false; }
  std::string Retorno() const override { return retorno_; }

private:
  std::string retorno_;
};

class IntegracoesIndisponiveis : public IServicosIntegracoes {
public:
  std::unique_ptr<ICieloCheckout> CriarCieloCheckout() override { return std::make_unique<CheckoutIndisponivel>(); }
  // The owner is ignored: the returned handle alone controls the object's life.
  std::unique_ptr<IMonitoramentoViagens> CriarMonitoramentoViagens(ui::TComponent*) override {
    return std::make_unique<MonitoramentoIndisponivel>();
  }
  TResultadoViagem EnviarViagemMonitoramento(bool, double, int) override {
    // `codigo` keeps its default of -1, which the contract counts as failure, and `envelope` and
    // `retorno` stay empty; only `mensagem` is filled.
    TResultadoViagem r;
    r.mensagem = AvisaIndisponivel("EnviarViagemMonitoramento");
    return r;
  }
  TResultadoViagem CancelarViagemMonitoramento(int, const std::string&, const std::string&, bool, int) override {
    TResultadoViagem r;
    r.mensagem = AvisaIndisponivel("CancelarViagemMonitoramento");
    return r;
  }
  void ExibirLogMonitoramento(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) override {
    EscreveLinhaLog(log, texto, cor);
  }
  // The log line is written while the exception's argument is evaluated, so it is already on
  // screen when the exception leaves.
  std::string EnviarSafeTrace(bool, double, int) override {
    // The caller takes a plain return for a completed send.
    throw core::ENotAvailable(AvisaIndisponivel("EnviarSafeTrace"));
  }
  void ExibirLogSafeTrace(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) override {
    EscreveLinhaLog(log, texto, cor);
  }
  std::string Post_Reclassificacao(const std::string&, const std::string&, const std::string&,
                                   const std::string&) override {
    return AvisaIndisponivel("Post_Reclassificacao");
  }
};

// --- certificates ------------------------------------------------------------------

class CertificadosIndisponiveis : public IServicosCertificados {
public:
  void ExibirParametrosImpressao(int, double, double) override {
    AvisaIndisponivel("Parâmetros de Impressão do Certificado / Guia");
  }
};

template <class I, class Placeholder>
struct Slot {
  std::shared_ptr<I> installed;
  // The reference stays valid only while the installed service lives. Replacing the service and
  // dropping the pointer that the setter returns can destroy it, so fetch it again for each use
  // instead of storing it.
  I& Get() {
    static Placeholder placeholder;
    return installed ? *installed : placeholder;
  }
};

// The slot is a local static, so it exists whenever it is first asked for, even if an installer
// runs during the start-up of another unit.
Slot<IServicosBoletos, BoletosIndisponiveis>& SlotBoletos() {
  static Slot<IServicosBoletos, BoletosIndisponiveis> s;
  return s;
}
Slot<IServicosIntegracoes, IntegracoesIndisponiveis>& SlotIntegracoes() {
  static Slot<IServicosIntegracoes, IntegracoesIndisponiveis> s;
  return s;
}
Slot<IServicosCertificados, CertificadosIndisponiveis>& SlotCertificados() {
  static Slot<IServicosCertificados, CertificadosIndisponiveis> s;
  return s;
}

}  // namespace

void EscreveLinhaLog(ui::TRichEdit& log, const std::string& texto, ui::TColor cor) {
  log.SelColor = cor;
  log.SelBold = cor != ui::clBlack;
  log.AddLine(texto, log.SelColor, log.SelBold);
  if (log.CanFocus()) log.SetFocus();
  // Runs the pending messages so that the line is painted during a long step. Other event handlers
  // may therefore run before this call returns.
  ui::Application()->ProcessMessages();
}

IServicosBoletos& ServicosBoletos() { return SlotBoletos().Get(); }
// Bypasses the slot: an installed service that delegates here reaches the placeholder and not
// itself, which would recurse without end.
IServicosBoletos& ServicosBoletosIndisponiveis() {
  static BoletosIndisponiveis placeholder;
  return placeholder;
}
// Swaps in one step. With A installed, Set(B) returns A, and Set(A) later puts it back. If nothing
// was installed the result is null, and handing that null back restores the placeholders.
std::shared_ptr<IServicosBoletos> SetServicosBoletos(std::shared_ptr<IServicosBoletos> s) {
  return std::exchange(SlotBoletos().installed, std::move(s));
}
IServicosIntegracoes& ServicosIntegracoes() { return SlotIntegracoes().Get(); }
IServicosIntegracoes& ServicosIntegracoesIndisponiveis() {
  static IntegracoesIndisponiveis placeholder;
  return placeholder;
}
std::shared_ptr<IServicosIntegracoes> SetServicosIntegracoes(std::shared_ptr<IServicosIntegracoes> s) {
  return std::exchange(SlotIntegracoes().installed, std::move(s));
}
IServicosCertificados& ServicosCertificados() { return SlotCertificados().Get(); }
std::shared_ptr<IServicosCertificados> SetServicosCertificados(std::shared_ptr<IServicosCertificados> s) {
  return std::exchange(SlotCertificados().installed, std::move(s));
}

}  // namespace nf::edoc
