// TCieloCheckout: the card-payment checkout client. Each operation takes an
// order's key (KORVA_VEN.PEDIDO.SEQUENCIAL_PEDIDO as text), reads the order,
// calls the checkout API named by the order's charge species through a
// TTramontaCheckoutConn of its own, and records the outcome on the order
// (SITUACAO, CARTAO_SITUACAO, the link columns) and in its card history
// (KORVA_VEN.HISTORICO_TRANSACAO_CARTAO).
//
// Every operation answers "OK" or the failure's text (a Portuguese message
// or the error document of the connection) and hands the API's reply back in
// `jsonRetorno`; no exception leaves it. The API's token and its validity
// (KORVA_MAT.INTEGRACAO_API) are renewed before a call once the validity has
// passed; the token is never written to a log, a message or the statement
// log.
//
// The order's card situation as this client writes it:
//   (none) --link issued--> P --paid/authorised--> A --captured--> A
//   P/A --refused--> R;  P/A --cancelled, expired, voided--> C
#pragma once
#include <string>

namespace nf::integracoes {

class TCieloCheckout {
public:
  std::string CriarLinkPagamento(const std::string& idPedido, std::string& jsonRetorno);
  std::string AtualizarLinkPagamento(const std::string& idPedido, std::string& jsonRetorno);
  std::string ConsultarLinkPagamento(const std::string& idPedido, std::string& jsonRetorno);
  std::string ExcluirLinkPagamento(const std::string& idPedido, std::string& jsonRetorno);
  std::string ConsultarPagamentoIDLink(const std::string& idPedido, std::string& jsonRetorno);
  std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& idPedido, std::string& jsonRetorno);
  std::string CapturarTransacao(const std::string& idPedido, std::string& jsonRetorno);
  std::string CancelarTransacao(const std::string& idPedido, std::string& jsonRetorno);

  // The payment status number of the API's status word, compared in upper
  // case (Portuguese or English); 0 for any other word.
  static int TraduzirStatusPagamento(const std::string& status);
  // The text of the first member named `campo` (trimmed, any letter case)
  // whose value is neither an object nor an array, searched depth first
  // (only the first element of an array is followed); "" when there is
  // none or `json` does not parse. The text is read as UTF-8.
  static std::string getCamposJsonString(const std::string& json, const std::string& campo);

  struct Operacao;  // a row of the operations' table

private:
  std::string Executa(const Operacao& operacao, const std::string& idPedido, std::string& jsonRetorno);
};

}  // namespace nf::integracoes
