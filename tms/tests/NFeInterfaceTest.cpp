// The invoice service's interface against a local WCF-shaped peer: every
// operation called with a value in each parameter and again with every text,
// date and object left empty, each request read back element by element,
// each answer read into its envelope class; the byte streams carried whole;
// the registration in the services' order.
//
// The operations table below is written from the service's own table of
// operations (slot, names, namespaces, flags, item names, result classes),
// not from the description the client is generated from.
#include <gtest/gtest.h>

#include <functional>

#include "tms/nfe/INFe.h"
#include "tms/nfe/INFeTypes.h"
#include "tms/tests/ServiceCallTestSupport.h"

namespace nf::tms::nfe::test {

using namespace soap;
using namespace tms::test;
using testkit::SoapElement;
using testkit::SoapRequest;
using testkit::WcfSoapPeer;

namespace {

// The namespace expected of a parameter element whose row leaves its namespace empty. The tests
// below check it on the delivery date, the two container texts and the tare; list parameters are
// expected in another one.
const std::string kService = kWcfServiceNs;
// This is the short contract name. DataContractNs turns it into the full namespace before it is
// compared with a registered one, and the table rows spell out the same text, so a change here has
// to be made there as well.
const char kNFeNs[] = "Durudoz.ObjetosDeValor.Embarcador.NFe";

using P = Param<NumbersUnregistered>;

// The texts hold an ampersand, angle brackets and accented letters, so a value comes back equal
// only if it was both escaped for XML and encoded correctly. The root name nfeProc is the one the
// upload test uses for its document.
const ArgStyle kStyle{"nota ", " emissão & <x>", " ção", false, false, "nfeProc", ""};

// The arguments of one call, with the dates of this service.
class Args : public CallArgs {
public:
  // One class serves both the filled and the empty run: the flag goes to the base, and the lambdas
  // in the table ask for their arguments in the same way either way.
  Args(int slot, bool empty) : CallArgs(slot, empty, kStyle) {}

  // Fixes the body type so that the rows can write a.Stream(0). The CallArgs:: qualifier is
  // required: this method hides the base's template of the same name, and an unqualified
  // Stream<StreamBody> would find this one instead.
  const StreamBody& Stream(int i) { return CallArgs::Stream<StreamBody>(i); }

  // The result is a reference to a unique_ptr because the client takes dates in that form, with
  // null standing for no date. The text has seven fractional digits and an offset, so a conversion
  // that drops either one changes it.
  const std::unique_ptr<TXSDateTime>& Date(int i) { return DateOf(i, "2026-12-20T08:30:15.1234567-03:00"); }
};

using Row = ServiceRow<INFe, Args, P>;


// The service's operations, in slot order (the table numbers them from 1).
const std::vector<Row>& Operations() {
  // A row holds the slot, the operation, the envelope class, the parameters and the call. Slots
  // run from 0 to 33 without gaps. A parameter gives name, kind, namespace, flags and item name;
  // texts, dates, objects and arrays are efNillable, while numbers and streams are efNone. The
  // index given to a in a lambda is the parameter's position in the list: in slot 3,
  // dataEntregaNotaCliente is the sixth entry and is read by a.Date(5). Inserting a parameter
  // therefore means renumbering the lambda too.
  static const std::vector<Row> rows{
    {0, "BuscarNotasFiscaisVinculadas", "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2",
     {{"protocoloCarga", P::Int, "", efNone, ""},
      {"protocoloPedido", P::Int, "", efNone, ""},
      {"chaveCTe", P::Text, "", efNillable, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.BuscarNotasFiscaisVinculadas(a.Int(0), a.Int(1), a.Text(2), a.Int(3), a.Int(4)); }},
    {1, "EnviarStreamImagemCanhoto", "RetornoOfstring2",
     {{"imagem", P::Stream, "@message", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.EnviarStreamImagemCanhoto(a.Stream(0)); }},
    {2, "EnviarImagemCanhotoLeituraOCR", "RetornoOfboolean2",
     {{"usuario", P::Int, "", efNone, ""},
      {"tokenImagem", P::Text, "", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.EnviarImagemCanhotoLeituraOCR(a.Int(0), a.Text(1)); }},
    {3, "EnviarImagemCanhoto", "RetornoOfboolean2",
     {{"latitude", P::Text, "", efNillable, ""},
      {"longitude", P::Text, "", efNillable, ""},
      {"usuario", P::Int, "", efNone, ""},
      {"canhoto", P::Int, "", efNone, ""},
      {"tokenImagem", P::Text, "", efNillable, ""},
      {"dataEntregaNotaCliente", P::Date, "", efNillable, ""},
      {"chaveNFe", P::Text, "", efNillable, ""},
      {"numeroNota", P::Int, "", efNone, ""},
      {"serieNota", P::Int, "", efNone, ""},
      {"cnpjCpfEmissor", P::Text, "", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.EnviarImagemCanhoto(a.Text(0), a.Text(1), a.Int(2), a.Int(3), a.Text(4), a.Date(5), a.Text(6), a.Int(7), a.Int(8), a.Text(9)); }},
    {4, "BuscarCargasAguardandoNotasFiscais", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""},
      {"codigoTipoOperacao", P::Text, "", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.BuscarCargasAguardandoNotasFiscais(a.Int(0), a.Int(1), a.Text(2)); }},
    {5, "ConfirmarRecebimentoCargaAguardandoNotasFiscais", "RetornoOfboolean2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.ConfirmarRecebimentoCargaAguardandoNotasFiscais(a.Obj<Protocolos4>(0)); }},
    {6, "EnviarArquivoXMLNFe", "RetornoOfstring2",
     {{"arquivo", P::Stream, "@message", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.EnviarArquivoXMLNFe(a.Stream(0)); }},
    {7, "IntegrarNotasFiscais", "RetornoOfboolean2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"TokensXMLNotasFiscais", P::Arr, "Durudoz.ObjetosDeValor.Embarcador.NFe", efNillable, "TokenNF"}},
     [](INFe& c, Args& a) -> Result { return c.IntegrarNotasFiscais(a.Obj<Protocolos4>(0), a.Arr<ArrayOfTokenNF>(1)); }},
    {8, "IntegrarNotasFiscaisComAverbacaoeValePedagio", "RetornoOfboolean2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"TokensXMLNotasFiscais", P::Arr, "Durudoz.ObjetosDeValor.Embarcador.NFe", efNillable, "TokenNF"},
      {"Averbacao", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.Carga", efNillable, ""},
      {"ValePedagio", P::Obj, "Durudoz.ObjetosDeValor.MDFe", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.IntegrarNotasFiscaisComAverbacaoeValePedagio(a.Obj<Protocolos4>(0), a.Arr<ArrayOfTokenNF>(1), a.Obj<Averbacao2>(2), a.Obj<ValePedagio2>(3)); }},
    {9, "IntegrarNotaFiscal", "RetornoOfint2",
     {{"tokenXML", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.NFe", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.IntegrarNotaFiscal(a.Obj<TokenNF2>(0)); }},
    {10, "InformarCancelamentoNotaFiscal", "RetornoOfboolean2",
     {{"protocoloNFe", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.InformarCancelamentoNotaFiscal(a.Int(0)); }},
    {11, "IntegrarNotaFiscalPorPedido", "RetornoOfboolean2",
     {{"Pedido", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"TokenXMLNotaFiscal", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.NFe", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.IntegrarNotaFiscalPorPedido(a.Obj<Pedido2>(0), a.Obj<TokenNF2>(1)); }},
    {12, "SolicitarNotasFiscais", "RetornoOfboolean2",
     {{"protocoloCarga", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.SolicitarNotasFiscais(a.Int(0)); }},
    {13, "BuscarCanhotosAvulsos", "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      {"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.BuscarCanhotosAvulsos(a.Int(0), a.Int(1), a.Int(2)); }},
    {14, "BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario", "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario(a.Int(0), a.Int(1)); }},
    {15, "ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario", "RetornoOfboolean2",
     {{"protocoloNFe", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario(a.Int(0)); }},
    {16, "ExcluirNotaFiscalPorChave", "RetornoOfboolean2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"chaveNFe", P::Text, "", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.ExcluirNotaFiscalPorChave(a.Obj<Protocolos4>(0), a.Text(1)); }},
    {17, "ExcluirNotaFiscal", "RetornoOfboolean2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"protocoloNotaFiscal", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.ExcluirNotaFiscal(a.Obj<Protocolos4>(0), a.Int(1)); }},
    {18, "RemoverNotaFiscal", "RetornoOfboolean2",
     {{"notaFiscal", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.RemoverNotaFiscal(a.Obj<NotaFiscal3>(0)); }},
    {19, "InformarNotasFiscaisPorNumeroControle", "RetornoOfboolean2",
     {{"notasFiscais", P::Arr, "Durudoz.ObjetosDeValor.Embarcador.NFe", efNillable, "NotaFiscal"},
      {"NumeroControle", P::Text, "", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.InformarNotasFiscaisPorNumeroControle(a.Arr<ArrayOfNotaFiscal>(0), a.Text(1)); }},
    {20, "InformarDadosContabeisNotaFiscal", "RetornoOfboolean2",
     {{"notasFiscais", P::Arr, "Durudoz.ObjetosDeValor.Embarcador.NFe", efNillable, "NotaFiscal"}},
     [](INFe& c, Args& a) -> Result { return c.InformarDadosContabeisNotaFiscal(a.Arr<ArrayOfNotaFiscal>(0)); }},
    {21, "IntegrarDadosNotasFiscais", "RetornoOfboolean2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"notasFiscais", P::Arr, "Durudoz.ObjetosDeValor.Embarcador.NFe", efNillable, "NotaFiscal"}},
     [](INFe& c, Args& a) -> Result { return c.IntegrarDadosNotasFiscais(a.Obj<Protocolos4>(0), a.Arr<ArrayOfNotaFiscal>(1)); }},
    {22, "EnviarStreamImagemOcorrencia", "RetornoOfstring2",
     {{"imagem", P::Stream, "@message", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.EnviarStreamImagemOcorrencia(a.Stream(0)); }},
    {23, "EnviarDigitalizacaoCanhoto", "RetornoOfboolean2",
     {{"canhotoIntegracao", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.NFe", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.EnviarDigitalizacaoCanhoto(a.Obj<Canhoto2>(0)); }},
    {24, "EnviarImagemOcorrencia", "RetornoOfboolean2",
     {{"usuario", P::Int, "", efNone, ""},
      {"ocorrencia", P::Int, "", efNone, ""},
      {"tokenImagem", P::Text, "", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.EnviarImagemOcorrencia(a.Int(0), a.Int(1), a.Text(2)); }},
    {25, "BuscarCanhotosNotasFiscaisDigitalizados", "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.BuscarCanhotosNotasFiscaisDigitalizados(a.Int(0), a.Int(1)); }},
    {26, "ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais", "RetornoOfboolean2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais(a.Int(0)); }},
    {27, "BuscarCanhoto", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.BuscarCanhoto(a.Int(0)); }},
    {28, "BuscarCanhotoPorChaveNFe", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx2",
     {{"chaveNFe", P::Text, "", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.BuscarCanhotoPorChaveNFe(a.Text(0)); }},
    {29, "SolicitarCancelamentoDoPedido", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2",
     {{"protocoloIntegracaoPedido", P::Int, "", efNone, ""},
      {"motivoDoCancelamento", P::Text, "", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.SolicitarCancelamentoDoPedido(a.Int(0), a.Text(1)); }},
    {30, "EnvioNFeColeta", "RetornoOfboolean2",
     {{"numeroOS", P::Text, "", efNillable, ""},
      {"numeroContainer", P::Text, "", efNillable, ""},
      {"taraContainer", P::Dec, "", efNone, ""},
      {"listaLacres", P::Arr, "@arrays", efNillable, "string"},
      {"listaChaves", P::Arr, "@arrays", efNillable, "string"}},
     [](INFe& c, Args& a) -> Result { return c.EnvioNFeColeta(a.Text(0), a.Text(1), a.Dec(2), a.Arr<ArrayOfstring>(3), a.Arr<ArrayOfstring>(4)); }},
    {31, "BuscarNotasPorNumeroCarga", "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU2",
     {{"numerosCarga", P::Arr, "@arrays", efNillable, "string"},
      {"dataCriacaoCargaInicial", P::Text, "", efNillable, ""},
      {"dataCriacaoCargaFinal", P::Text, "", efNillable, ""},
      {"codigoIntegracaoFilial", P::Text, "", efNillable, ""},
      {"destinatario", P::Text, "", efNillable, ""},
      {"codigoTipoOperacao", P::Text, "", efNillable, ""}},
     [](INFe& c, Args& a) -> Result { return c.BuscarNotasPorNumeroCarga(a.Arr<ArrayOfstring>(0), a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Text(5)); }},
    {32, "EnviarXMLNotaFiscal", "RetornoOfstring2",
     {{"arquivo", P::Stream, "@message", efNone, ""}},
     [](INFe& c, Args& a) -> Result { return c.EnviarXMLNotaFiscal(a.Stream(0)); }},
    {33, "VincularNotaFiscal", "RetornoOfboolean2",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga", efNillable, ""},
      {"listaNotasFiscaisChaves", P::Arr, "Durudoz.ObjetosDeValor.Embarcador.NFe", efNillable, "NotaFiscalChave"}},
     [](INFe& c, Args& a) -> Result { return c.VincularNotaFiscal(a.Obj<Protocolos4>(0), a.Arr<ArrayOfNotaFiscalChave>(1)); }},
  };
  // The table is a function-local static, built on the first call and then shared, so references
  // to its rows stay valid for the rest of the run.
  return rows;
}

using Payload = PagedPayload;

// One row for each distinct envelope class named in Operations(), ten in all; operations with the
// same class share a row, as slots 0 and 14 do. A row gives the class, the XML inside the answer,
// the payload's class, field and expected text, then the same three for a page's item. Expected
// texts are the decoded ones: "&lt;1&gt;" in the XML is "<1>" in the expectation. An operation
// with a new result class needs a row here. The pages carry totals from 1 to 5, so one page's
// count cannot pass for another's.
const std::vector<Payload>& Payloads() {
  static const std::vector<Payload> rows{
      {"RetornoOfboolean2", "<a:Objeto>true</a:Objeto>", "", "", "true", "", "", ""},
      {"RetornoOfint2", "<a:Objeto>4711</a:Objeto>", "", "", "4711", "", "", ""},
      {"RetornoOfstring2", "<a:Objeto>recibo &lt;1&gt; ção</a:Objeto>", "", "", "recibo <1> ção", "", "", ""},
      {"RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", "<a:Objeto>CancelamentoRejeitado</a:Objeto>", "", "",
       "CancelamentoRejeitado", "", "", ""},
      {"RetornoOfCanhotoNotaFiscal6G1AQy_Sx2",
       "<a:Objeto" + In(kNFeNs) + "><b:Arquivo>JVBERi0=</b:Arquivo><b:Extensao>pdf</b:Extensao></a:Objeto>",
       "CanhotoNotaFiscal2", "Extensao", "pdf", "", "", ""},
      {"RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2",
       Page(DataContractNs(kNFeNs), "<b:NotaFiscal><b:Chave>35261200000000000000550010000012341000012345</b:Chave></b:NotaFiscal>", "1"),
       "PaginacaoOfNotaFiscal6G1AQy_Sx2", "NumeroTotalDeRegistro", "1", "NotaFiscal4", "Chave",
       "35261200000000000000550010000012341000012345"},
      {"RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2",
       Page(DataContractNs("Durudoz.ObjetosDeValor.WebService.Carga"),
            "<b:Protocolos><b:protocoloIntegracaoCarga>77</b:protocoloIntegracaoCarga></b:Protocolos>", "2"),
       "PaginacaoOfProtocolosVQbIXuKl2", "NumeroTotalDeRegistro", "2", "Protocolos4", "protocoloIntegracaoCarga", "77"},
      {"RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2",
       Page(DataContractNs(kNFeNs), "<b:CanhotoAvulso><b:Numero>88</b:Numero></b:CanhotoAvulso>", "3"),
       "PaginacaoOfCanhotoAvulso6G1AQy_Sx2", "NumeroTotalDeRegistro", "3", "CanhotoAvulso2", "Numero", "88"},
      {"RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU2",
       Page(DataContractNs(kNFeNs), "<b:Canhoto><b:SituacaoDigitalizacaoCanhoto>AgAprovocao</b:SituacaoDigitalizacaoCanhoto></b:Canhoto>",
            "4"),
       "PaginacaoOfCanhoto6G1AQy_Sx2", "NumeroTotalDeRegistro", "4", "Canhoto2", "SituacaoDigitalizacaoCanhoto",
       "AgAprovocao"},
      {"RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU2",
       Page(DataContractNs("Durudoz.ObjetosDeValor.WebService.NFe"), "<b:DadosNotaFiscal><b:NumeroCarga>C-5</b:NumeroCarga></b:DadosNotaFiscal>",
            "5"),
       "PaginacaoOfDadosNotaFiscalgj5B5PAD2", "NumeroTotalDeRegistro", "5", "DadosNotaFiscal2", "NumeroCarga", "C-5"},
  };
  return rows;
}

// A named array because it is used as a template argument below, where C++ does not accept a
// string literal directly.
const char kInterface[] = "INFe";
// Binds the shared call tests to this service and gives the tests below their peer, client, RowOf
// and Reply. Both tables are passed as functions, not as objects, so they are built on first use
// and do not depend on the initialisation order of other source files.
class NFeInterface
    : public ServiceCallTest<ServiceOf<Row, GetINFe, kInterface, Operations, PagedEnvelopes<Row, Payloads>>> {};

}  // namespace

TEST_F(NFeInterface, EveryOperationSendsEachValueInItsElementAndReadsItsEnvelope) {
  // The number is the count of rows, slots 0 to 33. It is written out so that a row lost from the
  // table cannot go unnoticed; a new operation means raising it here and in both places of the
  // registration test.
  CheckEveryOperationWithValues(34);
}

// The split follows the flags in the table: an efNillable parameter can travel as a nil element,
// but a stream is efNone and has no nil form, so an empty one is still sent, with no content.
TEST_F(NFeInterface, EmptyTextsDatesAndObjectsTravelAsNilTheStreamsAsNoBytes) { CheckEveryOperationWithEmpties(); }

TEST_F(NFeInterface, TheStreamsCarryAnyBytesWholeAsOneBase64Text) {
  using Upload = std::unique_ptr<RetornoOfstring2> (*)(INFe&, const StreamBody&);
  // These are the four operations with a P::Stream parameter, slots 1, 6, 22 and 32. They share
  // one signature, and since the lambdas capture nothing they convert to the plain function
  // pointer Upload. The list is kept by hand, so another stream operation has to be added here
  // too.
  const std::pair<const char*, Upload> uploads[] = {
      {"EnviarStreamImagemCanhoto", [](INFe& c, const StreamBody& s) { return c.EnviarStreamImagemCanhoto(s); }},
      {"EnviarArquivoXMLNFe", [](INFe& c, const StreamBody& s) { return c.EnviarArquivoXMLNFe(s); }},
      {"EnviarStreamImagemOcorrencia", [](INFe& c, const StreamBody& s) { return c.EnviarStreamImagemOcorrencia(s); }},
      {"EnviarXMLNotaFiscal", [](INFe& c, const StreamBody& s) { return c.EnviarXMLNotaFiscal(s); }},
  };
  // The last field is 5,242,880. A body of that many bytes becomes 6,990,508 characters of Base64:
  // 1,747,626 full groups of three bytes, then two bytes left over that end in a single "=".
  const UploadDocument invoice{"nfeProc", "infNFe",
                               "<det nItem=\"1\"><prod><xProd>Carne bovina ção</xProd></prod></det>", 5 * 1024 * 1024};
  // The expected answer is the decoded text of the RetornoOfstring2 row in Payloads(), so the two
  // must be changed together.
  for (const auto& [op, upload] : uploads)
    CheckUploadCarriesAnyBytesWhole<StreamBody>(op, invoice, desc::StreamBody, "recibo <1> ção", upload);
}

TEST_F(NFeInterface, TheReceiptImageGoesWithItsDeliveryDateOrNilWithout) {
  const Row& row = RowOf("EnviarImagemCanhoto");
  // The answer is set once and serves both calls of this test.
  peer.ReplyResult(row.op, Reply(row));
  // This moment lies 100 nanoseconds before midnight. Rounding to milliseconds or microseconds
  // would move it to 2026-12-20T00:00:00, and conversion to UTC would give 02:59:59.9999999 on the
  // 20th, so either change would show in the text.
  auto when = std::make_unique<TXSDateTime>("2026-12-19T23:59:59.9999999-03:00");
  // The client takes the pointer by const reference, so the date still belongs to the test after
  // the call.
  auto r = client->EnviarImagemCanhoto("-23.55", "-46.63", 7, 8, "tok", when, "3526", 1234, 1, "00000000000191");
  ASSERT_NE(r, nullptr);
  SoapRequest q = peer.Last();
  // The pointer leads into q, which is a local copy of the request, and is good only as long as q
  // keeps that value.
  const SoapElement* date = q.Element.Child("dataEntregaNotaCliente");
  // An assertion that stops the test, because the lines after it dereference the pointer.
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->Namespace, kService);
  EXPECT_FALSE(date->Nil);
  EXPECT_EQ(date->Text, "2026-12-19T23:59:59.9999999-03:00");  // offset and seven digits as given
  // Child finds an element by name wherever it stands, so the position is checked separately:
  // index 5 is the date's place in the operation's parameter list.
  EXPECT_EQ(q.Element.Children[5].Name, "dataEntregaNotaCliente");

  // The same call with only the date missing, so any difference in the request comes from the null
  // pointer.
  r = client->EnviarImagemCanhoto("-23.55", "-46.63", 7, 8, "tok", nullptr, "3526", 1234, 1, "00000000000191");
  ASSERT_NE(r, nullptr);
  q = peer.Last();
  // Looked up again because q has just been overwritten and the earlier pointer belonged to the
  // first request.
  date = q.Element.Child("dataEntregaNotaCliente");
  ASSERT_NE(date, nullptr);
  EXPECT_TRUE(date->Nil);
  EXPECT_EQ(date->Text, "");
  // A missing date is sent as a nil element, not left out. Leaving it out would give nine children
  // and move numeroNota from index 7 to index 6.
  EXPECT_EQ(q.Element.Children.size(), 10u);
  EXPECT_EQ(q.Element.Child("numeroNota")->Text, "1234");
}

TEST_F(NFeInterface, ThePickupSendsItsTareUnregisteredAndItsSealsAndKeysAsStringItems) {
  const Row& row = RowOf("EnvioNFeColeta");
  peer.ReplyResult(row.op, Reply(row));
  // The lists differ in length and content, so seals and keys sent in each other's place would
  // fail the checks below.
  ArrayOfstring lacres{"LAC-1", "LAC-2"}, chaves{"35261200000000000000550010000012341000012345"};
  // The trailing zero matters: a trip through a binary floating-point number would typically come
  // back as 2200.5, and the text comparison below would fail.
  auto tara = std::make_unique<TXSDecimal>("2200.50");
  auto r = client->EnvioNFeColeta("OS-9", "MSKU1234565", tara, lacres, chaves);
  ASSERT_NE(r, nullptr);
  const SoapRequest q = peer.Last();
  // Stops the test if the count is wrong, since the lines below index the children up to 4
  // directly.
  ASSERT_EQ(q.Element.Children.size(), 5u);
  EXPECT_EQ(q.Element.Children[0].Namespace, kService);
  EXPECT_EQ(q.Element.Children[1].Namespace, kService);
  EXPECT_EQ(q.Element.Children[2].Name, "taraContainer");
  EXPECT_EQ(q.Element.Children[2].Namespace, kService);  // the interface's, as unregistered
  EXPECT_EQ(q.Element.Children[2].Text, "2200.50");
  for (int i : {3, 4}) {
    const SoapElement& list = q.Element.Children[i];
    // Unlike the plain parameters, the list element itself is in the arrays namespace, not just
    // its items; this is what "@arrays" in the operation's row stands for.
    EXPECT_EQ(list.Namespace, kWcfArraysNs);
    for (const SoapElement& item : list.Children) {
      EXPECT_EQ(item.Name, "string");
      EXPECT_EQ(item.Namespace, kWcfArraysNs);
    }
  }
  // The loop over the items passes trivially on an empty list, so the seals are also counted and
  // the texts compared.
  EXPECT_EQ(q.Element.Children[3].Children.size(), 2u);
  EXPECT_EQ(q.Element.Children[3].Children[1].Text, "LAC-2");
  EXPECT_EQ(q.Element.Children[4].Children[0].Text, chaves[0]);
  // This reads the shared registry, whereas the registration test fills one of its own.
  const MethodEntry& m = InvRegistry().Get("INFe").Method("EnvioNFeColeta");
  // Index 2 is taraContainer. Its type counts as unregistered, in line with the
  // NumbersUnregistered setting of the table's parameter type, and the request above shows it in
  // the interface's namespace.
  EXPECT_FALSE(m.params[2].registered);
  EXPECT_EQ(m.params[0].flags, efNillable);
  // The registered text states the same two facts the loop checked in the request: the namespace
  // of the list and the element name of its items.
  EXPECT_EQ(m.params[3].info, "[Namespace=\"" + std::string(kWcfArraysNs) + "\", ArrayItemName=\"string\"]");
}

TEST(NFeInterfaceRegistration, TheInterfaceRegistersInTheServicesOrder) {
  // A registry of its own, so that what is found in it comes from the single registration call
  // below and not from anything registered elsewhere in the program.
  TInvokableClassRegistry inv;
  RegisterINFeInterface(inv);
  CheckRegistrationOrder(inv, Operations());

  const InterfaceEntry& e = inv.Get("INFe");
  // The identifier, the sample operation's action address and the count are literals, independent
  // of the registration code. The action is the service's base address followed by the interface
  // name and the operation name.
  CheckInterfaceEntry(e, "INFe", "{962A44B6-80C1-3A54-84D7-09A893F36BCC}", "BuscarCanhoto",
                      "http://tempuri.org/INFe/BuscarCanhoto", 34u, Operations());
  // The spellings of the table.
  EXPECT_EQ(e.Method("IntegrarNotasFiscais").params[1].name, "TokensXMLNotasFiscais");
  // XML names are case-sensitive. This one starts with a capital although notasFiscais beside it
  // does not, and the difference has to be kept.
  EXPECT_EQ(e.Method("InformarNotasFiscaisPorNumeroControle").params[1].name, "NumeroControle");
  // The registered methods are indexed by slot, counting from 0, so this is the ninth operation.
  // The small "e" before ValePedagio belongs to the name on the wire.
  EXPECT_EQ(e.methods[8].decl->name, "IntegrarNotasFiscaisComAverbacaoeValePedagio");
  // notasFiscais holds the invoices of the NF-e namespace, not the load's.
  const MethodEntry& notas = e.Method("IntegrarDadosNotasFiscais");
  // The full namespace is compared, so the short contract name has to be expanded first.
  EXPECT_EQ(notas.params[1].ns, DataContractNs(kNFeNs));
  // Compares addresses: the parameter must point to this very descriptor, and another one with
  // equal content would not do.
  EXPECT_EQ(notas.decl->params[1].type, &desc::ArrayOfNotaFiscal);
  // The item element is called NotaFiscal, but the C++ classes differ by number: these lists must
  // hold NotaFiscal4, while RemoverNotaFiscal takes a NotaFiscal3 from the load's namespace. A
  // mix-up would show here even though the element names agree.
  EXPECT_EQ(&notas.decl->params[1].type->item().declaredClass(), &NotaFiscal4::StaticClassInfo());

  // Here inv already holds the interface from the call at the top, and the check receives the
  // registering function itself together with the count of 34 that is expected to stand.
  CheckRegistersOnce(inv, RegisterINFeInterface, "INFe", 34u);
}

}  // namespace nf::tms::nfe::test
