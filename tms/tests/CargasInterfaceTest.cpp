// The load service's interface against a local WCF-shaped peer: every
// operation called with a value in each parameter and again with every text
// and object left empty, each request read back element by element, each
// answer read into its envelope class; the registration in the services'
// order; the failures that must not read as success.
//
// The operations table below is written from the service's own table of
// operations (slot, names, namespaces, flags, item names, result classes),
// not from the description the client is generated from.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "testkit/Raised.h"
#include "tms/cargas/ICargas.h"
#include "tms/cargas/ICargasTypes.h"
#include "tms/tests/ServiceCallTestSupport.h"

namespace nf::tms::cargas::test {

using namespace soap;
using namespace tms::test;
using testkit::SoapElement;
using testkit::SoapRequest;
using testkit::WcfSoapPeer;

namespace {

// Short namespace name, not the full URI that travels: the edge case on the insurance form
// compares a request against DataContractNs of such a name. In the payload table, In() turns it
// into the declaration of prefix b on the Objeto element, which the b: children inside depend on.
const char kWsCarga[] = "Durudoz.ObjetosDeValor.WebService.Carga";
const std::string kService = kWcfServiceNs;

using P = Param<ScalarsRegisteredWhenNillable>;

// The second piece holds accented letters, an ampersand and angle brackets on purpose: a text
// built with it comes back equal only when the client both encodes it correctly and escapes the
// markup characters.
const ArgStyle kStyle{"carga ", " ação & <x>", "", true, false, "", ""};

// The arguments of one call, with the Booleans and the insurance form of
// this service.
class Args : public CallArgs {
public:
  // The empty flag picks one of two runs over the same table. With false the accessors below give
  // true and Provisoria, with true they give false and Definitiva. The slot is handed to the base
  // class along with the style of this service.
  Args(int slot, bool empty) : CallArgs(slot, empty, kStyle) {}

  // Returns the argument for the call and notes, under the same index, the text the request is
  // expected to carry. The index is the parameter's position in its row. A Boolean has no empty
  // form, so the run with empties sends false, even for the nillable one of
  // BuscarCargasPorTransportadorV2.
  bool Bool(int i) {
    sent_[i].text = empty_ ? "false" : "true";
    return !empty_;
  }
  // The noted text is the enumerator's name, since that is how the value travels. Name and
  // enumerator are chosen by two separate expressions on the same flag, so a change to one needs
  // the same change to the other. The run with empties still sends a real value, because the
  // parameter is not nillable.
  FormaAverbacaoCTE Forma(int i) {
    sent_[i].text = empty_ ? "Definitiva" : "Provisoria";
    return empty_ ? FormaAverbacaoCTE::Definitiva : FormaAverbacaoCTE::Provisoria;
  }
};

using Row = ServiceRow<ICargas, Args, P>;

// The service's operations, in slot order.
const std::vector<Row>& Operations() {
  // A row holds slot, operation, envelope class, parameters (name, kind, namespace, flags, item
  // name for lists) and the call. The tests index this vector by slot, so rows must stay gapless
  // and in order: Operations()[53] has to be SolicitarCancelamentoDaCarga. In the call, the index
  // given to an accessor must be the parameter's position, as in AverbarCarga, where Forma(5)
  // fills "forma". The explicit index matters because C++ leaves the order in which arguments are
  // evaluated open, so a running counter could pair values with the wrong names.
  static const std::vector<Row> rows{
    {0, "GerarEncaixeRetira", "RetornoOfArrayOfProtocolosVQbIXuKl2",
     {{"carregamentoIntegracao", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.GerarEncaixeRetira(a.Obj<Carregamento4>(0)); }},
    {1, "AtualizarPLPeObejtoPostalCorreios", "RetornoOfboolean2",
     {{"postagensCorreios", P::Arr, kWsCarga, efNillable, "PostagemCorreios"}},
     [](ICargas& c, Args& a) -> Result { return c.AtualizarPLPeObejtoPostalCorreios(a.Arr<ArrayOfPostagemCorreios>(0)); }},
    {2, "RecebimentoBooking", "RetornoOfboolean2",
     {{"booking", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.RecebimentoBooking(a.Obj<Booking2>(0)); }},
    {3, "SolicitarPreCalculoCarga", "RetornoOfboolean2",
     {{"cargaIntegracaoPreCalculo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.SolicitarPreCalculoCarga(a.Obj<CargaPreCalculoFrete2>(0)); }},
    {4, "InformarRotaCarga", "RetornoOfboolean2",
     {{"rotaFrete", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.InformarRotaCarga(a.Obj<CargaRotaFrete2>(0)); }},
    {5, "IntegrarValePedagioCarga", "RetornoOfboolean2",
     {{"integracaoValePedagio", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.IntegrarValePedagioCarga(a.Obj<ValePedagio2>(0)); }},
    {6, "InformarDadosTransporteCarga", "RetornoOfboolean2",
     {{"dadosTransporte", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.InformarDadosTransporteCarga(a.Obj<DadosTransporte2>(0)); }},
    {7, "InformarEmbarqueContainer", "RetornoOfboolean2",
     {{"embarqueContainer", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.InformarEmbarqueContainer(a.Obj<EmbarqueContainer2>(0)); }},
    {8, "GerarCarregamento", "RetornoOfint2",
     {{"carregamento", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.Carga", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.GerarCarregamento(a.Obj<Carregamento3>(0)); }},
    {9, "AjustarDatasPedido", "RetornoOfboolean2",
     {{"ajusteDatasPedido", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AjustarDatasPedido(a.Obj<AjusteDatasPedido2>(0)); }},
    {10, "CallbackIntegracaoBooking", "RetornoOfboolean2",
     {{"retornoBooking", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.CallbackIntegracaoBooking(a.Obj<RetornoBooking2>(0)); }},
    {11, "SalvarDocumentoTransporte", "RetornoOfint2",
     {{"documentoTransporte", P::Obj, "Durudoz.ObjetosDeValor.WebService.Rest", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.SalvarDocumentoTransporte(a.Obj<DocumentoTransporte2>(0)); }},
    {12, "AdicionarCargaCompleta", "RetornoOfint2",
     {{"cargaIntegracaoCompleta", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AdicionarCargaCompleta(a.Obj<CargaIntegracaoCompleta2>(0)); }},
    {13, "EnviarCancelamentoCarga", "RetornoOfboolean2",
     {{"envioCancelamentoCarga", P::Obj, "Durudoz.ObjetosDeValor.WebService.CargaCancelamento", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.EnviarCancelamentoCarga(a.Obj<EnvioCancelamentoCarga2>(0)); }},
    {14, "EnviarCargaDocumentos", "RetornoOfboolean2",
     {{"cargaDocumentos", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.EnviarCargaDocumentos(a.Obj<CargaDocumentos2>(0)); }},
    {15, "ConfirmarFrete", "RetornoOfboolean2",
     {{"protocolo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarFrete(a.Obj<Protocolos4>(0)); }},
    {16, "InformarSeparacaoMercadoria", "RetornoOfboolean2",
     {{"protocolo", P::Int, "", efNone, ""},
      {"percentualSeparacao", P::Int, "", efNone, ""},
      {"separacaoMercadoriaConfirmada", P::Bool, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.InformarSeparacaoMercadoria(a.Int(0), a.Int(1), a.Bool(2)); }},
    {17, "SalvarNavioViagemDirecao", "RetornoOfboolean2",
     {{"viagem", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.Carga", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.SalvarNavioViagemDirecao(a.Obj<Viagem2>(0)); }},
    {18, "AlterarQuantidadeContainerBooking", "RetornoOfboolean2",
     {{"novaQuantidade", P::Int, "", efNone, ""},
      {"numeroBooking", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AlterarQuantidadeContainerBooking(a.Int(0), a.Text(1)); }},
    {19, "BuscarCargasPorTransportador", "RetornoOfArrayOfCargaVQbIXuKl2",
     {},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargasPorTransportador(); }},
    {20, "BuscarCargasPorTransportadorV2", "RetornoOfArrayOfCargaVQbIXuKl2",
     {{"naoRetornarCargasComplementares", P::Bool, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargasPorTransportadorV2(a.Bool(0)); }},
    {21, "ConfirmarIntegracaoCargaTransportador", "RetornoOfstring2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarIntegracaoCargaTransportador(a.Int(0)); }},
    {22, "EncerrarCarga", "RetornoOfboolean2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      {"ObservacaoEncerramento", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.EncerrarCarga(a.Int(0), a.Text(1)); }},
    {23, "BuscaTiposDeOperacao", "RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscaTiposDeOperacao(a.Int(0), a.Int(1)); }},
    {24, "BuscarModelosVeiculares", "RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarModelosVeiculares(a.Int(0), a.Int(1)); }},
    {25, "BuscarTiposDeCargaEmbarcador", "RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarTiposDeCargaEmbarcador(a.Int(0), a.Int(1)); }},
    {26, "ConsultarCargaAtivaPorNumero", "RetornoOfProtocolosVQbIXuKl2",
     {{"numeroCarga", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConsultarCargaAtivaPorNumero(a.Text(0)); }},
    {27, "AtualizarPedido", "RetornoOfboolean2",
     {{"dadosIntegracao", P::Obj, kWsCarga, efNillable, ""},
      {"protocoloCarga", P::Int, "", efNone, ""},
      {"protocoloPedido", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AtualizarPedido(a.Obj<CargaIntegracao2>(0), a.Int(1), a.Int(2)); }},
    {28, "AdicionarCarga", "RetornoOfProtocolosVQbIXuKl2",
     {{"cargaIntegracao", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AdicionarCarga(a.Obj<CargaIntegracao2>(0)); }},
    {29, "AdicionarAgrupamentoDeCargas", "RetornoOfint2",
     {{"Agrupador", P::Obj, "Durudoz.ObjetosDeValor.WebService.Carga.Agrupamento", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AdicionarAgrupamentoDeCargas(a.Obj<Agrupador2>(0)); }},
    {30, "AgruparCargas", "RetornoOfint2",
     {{"ProtocoloCargas", P::Arr, "@arrays", efNillable, "int"}},
     [](ICargas& c, Args& a) -> Result { return c.AgruparCargas(a.Arr<ArrayOfint>(0)); }},
    {31, "AtualizarCarga", "RetornoOfboolean2",
     {{"cargaIntegracao", P::Obj, kWsCarga, efNillable, ""},
      {"protocolo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AtualizarCarga(a.Obj<CargaIntegracao2>(0), a.Obj<Protocolos4>(1)); }},
    {32, "AtualizarValorFrete", "RetornoOfboolean2",
     {{"protocolo", P::Obj, kWsCarga, efNillable, ""},
      {"valorFrete", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.Frete", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AtualizarValorFrete(a.Obj<Protocolos4>(0), a.Obj<FreteValor2>(1)); }},
    {33, "AtualizarStatusPreCarga", "RetornoOfboolean2",
     {{"protocolo", P::Obj, kWsCarga, efNillable, ""},
      {"etapas", P::Arr, "Durudoz.ObjetosDeValor.WebService.GestaoPatio", efNillable, "AtualizacaoStatusEtapa"}},
     [](ICargas& c, Args& a) -> Result { return c.AtualizarStatusPreCarga(a.Obj<Protocolos4>(0), a.Arr<ArrayOfAtualizacaoStatusEtapa>(1)); }},
    {34, "AtualizarRolagemCarga", "RetornoOfboolean2",
     {{"cargaAtualizacaoRolagem", P::Obj, kWsCarga, efNillable, ""},
      {"protocolo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AtualizarRolagemCarga(a.Obj<CargaAtualizacaoRolagem2>(0), a.Obj<Protocolos4>(1)); }},
    {35, "BuscarCarga", "RetornoOfArrayOfCargaIntegracaoVQbIXuKl2",
     {{"protocolo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCarga(a.Obj<Protocolos4>(0)); }},
    {36, "BuscarCargasAgrupadasAguardandoIntegracao", "RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl2",
     {},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargasAgrupadasAguardandoIntegracao(); }},
    {37, "ConfirmarIntegracaoCargasAgrupadas", "RetornoOfboolean2",
     {{"ListaProtocoloCarga", P::Arr, "@arrays", efNillable, "int"}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarIntegracaoCargasAgrupadas(a.Arr<ArrayOfint>(0)); }},
    {38, "BuscarSituacaoCarga", "RetornoOfArrayOfCargaSituacaoVQbIXuKl2",
     {{"protocolo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarSituacaoCarga(a.Obj<Protocolos4>(0)); }},
    {39, "BuscarDocumentacao", "RetornoOfArrayOfDocumentacaooGuvdyq52",
     {{"protocolo", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.Documentos", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarDocumentacao(a.Obj<Protocolos3>(0)); }},
    {40, "BuscarDocumentacoesPendentesIntegracao", "RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarDocumentacoesPendentesIntegracao(a.Int(0), a.Int(1)); }},
    {41, "BuscarCargasPendentesIntegracao", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""},
      {"codigoIntegracaoTipoOperacao", P::Text, "", efNillable, ""},
      {"codigoIntegracaoFilial", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargasPendentesIntegracao(a.Int(0), a.Int(1), a.Text(2), a.Text(3)); }},
    {42, "BuscarCargasRedespachoPendenteIntegracao", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargasRedespachoPendenteIntegracao(a.Int(0), a.Int(1)); }},
    {43, "AdicionarPedido", "RetornoOfProtocolosVQbIXuKl2",
     {{"protocolo", P::Obj, kWsCarga, efNillable, ""},
      {"cargaIntegracao", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AdicionarPedido(a.Obj<Protocolos4>(0), a.Obj<CargaIntegracao2>(1)); }},
    {44, "TransferirPedidoEntreCargas", "RetornoOfboolean2",
     {{"protocoloOriginal", P::Obj, kWsCarga, efNillable, ""},
      {"protocoloFinal", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.TransferirPedidoEntreCargas(a.Obj<Protocolos4>(0), a.Obj<Protocolos4>(1)); }},
    {45, "RemoverPedido", "RetornoOfboolean2",
     {{"protocolo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.RemoverPedido(a.Obj<Protocolos4>(0)); }},
    {46, "ConfirmarIntegracaoCarga", "RetornoOfboolean2",
     {{"protocolo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarIntegracaoCarga(a.Obj<Protocolos4>(0)); }},
    {47, "FecharCarga", "RetornoOfboolean2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.FecharCarga(a.Int(0)); }},
    {48, "AverbarCarga", "RetornoOfboolean2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      {"codigoBooking", P::Int, "", efNone, ""},
      {"numeroBooking", P::Text, "", efNillable, ""},
      {"codigoOrdemServico", P::Int, "", efNone, ""},
      {"numeroOrgemServico", P::Text, "", efNillable, ""},
      {"forma", P::Enum, "Durudoz.Enumeradores", efNone, ""},
      {"novoValorMercadoria", P::Dec, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AverbarCarga(a.Int(0), a.Int(1), a.Text(2), a.Int(3), a.Text(4), a.Forma(5), a.Dec(6)); }},
    {49, "BloquearCancelamentoCarga", "RetornoOfboolean2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      {"codigoBooking", P::Int, "", efNone, ""},
      {"numeroBooking", P::Text, "", efNillable, ""},
      {"codigoOrdemServico", P::Int, "", efNone, ""},
      {"numeroOrgemServico", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BloquearCancelamentoCarga(a.Int(0), a.Int(1), a.Text(2), a.Int(3), a.Text(4)); }},
    {50, "InformarSinitroAvariaCarga", "RetornoOfboolean2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      {"codigoBooking", P::Int, "", efNone, ""},
      {"numeroBooking", P::Text, "", efNillable, ""},
      {"codigoOrdemServico", P::Int, "", efNone, ""},
      {"numeroOrgemServico", P::Text, "", efNillable, ""},
      {"chaveCTe", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.InformarSinitroAvariaCarga(a.Int(0), a.Int(1), a.Text(2), a.Int(3), a.Text(4), a.Text(5)); }},
    {51, "BuscarCargasAguardandoConfirmacaoCancelamento", "RetornoOfPaginacaoOfint51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargasAguardandoConfirmacaoCancelamento(a.Int(0), a.Int(1)); }},
    {52, "ConfirmarRecebimentoCancelamentoCarga", "RetornoOfboolean2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarRecebimentoCancelamentoCarga(a.Int(0)); }},
    {53, "SolicitarCancelamentoDaCarga", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      {"motivoDoCancelamento", P::Text, "", efNillable, ""},
      {"usuarioERPSolicitouCancelamento", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.SolicitarCancelamentoDaCarga(a.Int(0), a.Text(1), a.Text(2)); }},
    {54, "SolicitarCancelamentoDosDocumentosDaCarga", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      {"motivoDoCancelamento", P::Text, "", efNillable, ""},
      {"usuarioERPSolicitouCancelamento", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.SolicitarCancelamentoDosDocumentosDaCarga(a.Int(0), a.Text(1), a.Text(2)); }},
    {55, "SolicitarCancelamentoDoPedido", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2",
     {{"protocoloIntegracaoPedido", P::Int, "", efNone, ""},
      {"motivoDoCancelamento", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.SolicitarCancelamentoDoPedido(a.Int(0), a.Text(1)); }},
    {56, "ConsultarDetalhesCancelamentoDaCarga", "RetornoOfCargaCancelamentoVQbIXuKl2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConsultarDetalhesCancelamentoDaCarga(a.Int(0)); }},
    {57, "ConsultarDetalhesCancelamentoDocumentosDaCarga", "RetornoOfCargaCancelamentoVQbIXuKl2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConsultarDetalhesCancelamentoDocumentosDaCarga(a.Int(0)); }},
    {58, "ConsultarRateioFreteProdutos", "RetornoOfArrayOfRateioFreteProdutoknUzgH842",
     {{"protocolo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConsultarRateioFreteProdutos(a.Obj<Protocolos4>(0)); }},
    {59, "BuscarCargaPorCodigosIntegracao", "RetornoOfArrayOfCargaIntegracaoVQbIXuKl2",
     {{"codigosIntegracao", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargaPorCodigosIntegracao(a.Obj<CodigosIntegracao2>(0)); }},
    {60, "BuscarResumoCargaPorCodigosIntegracao", "RetornoOfCargapqvO6z3K2",
     {{"codigosIntegracao", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarResumoCargaPorCodigosIntegracao(a.Obj<CodigosIntegracao2>(0)); }},
    {61, "BuscarCarregamentoEmMontagemPendenteIntegracao", "RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCarregamentoEmMontagemPendenteIntegracao(a.Int(0), a.Int(1)); }},
    {62, "BuscarCarregamentosPendentesIntegracao", "RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCarregamentosPendentesIntegracao(a.Int(0), a.Int(1)); }},
    {63, "BuscarPreCarga", "RetornoOfCarregamentoPreCargaYCIsJlsP2",
     {{"protocoloPreCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarPreCarga(a.Int(0)); }},
    {64, "ConfirmarIntegracaoCarregamento", "RetornoOfboolean2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarIntegracaoCarregamento(a.Int(0)); }},
    {65, "ConfirmarIntegracaoCarregamentoEmMontagem", "RetornoOfboolean2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarIntegracaoCarregamentoEmMontagem(a.Int(0)); }},
    {66, "VincularCargas", "RetornoOfboolean2",
     {{"protocolos", P::Arr, kWsCarga, efNillable, "Protocolos"}},
     [](ICargas& c, Args& a) -> Result { return c.VincularCargas(a.Arr<ArrayOfProtocolos2>(0)); }},
    {67, "BloquearCargaFilaCarregamento", "RetornoOfboolean2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BloquearCargaFilaCarregamento(a.Int(0)); }},
    {68, "LiberarCargaFilaCarregamento", "RetornoOfboolean2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.LiberarCargaFilaCarregamento(a.Int(0)); }},
    {69, "LiberarEmissaoSemNFe", "RetornoOfboolean2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.LiberarEmissaoSemNFe(a.Int(0)); }},
    {70, "SolicitarEnvioEmailDocumentosDaCarga", "RetornoOfboolean2",
     {{"protocoloIntegracaoCarga", P::Int, "", efNone, ""},
      {"emails", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.SolicitarEnvioEmailDocumentosDaCarga(a.Int(0), a.Text(1)); }},
    {71, "ConfirmarImpressaoCarga", "RetornoOfboolean2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarImpressaoCarga(a.Int(0)); }},
    {72, "ConfirmarIntegracaoCargaComCanhotosDigitalizados", "RetornoOfboolean2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarIntegracaoCargaComCanhotosDigitalizados(a.Int(0)); }},
    {73, "AlterarNumeroCarga", "RetornoOfboolean2",
     {{"protocoloCarga", P::Int, "", efNone, ""},
      {"numeroCarga", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AlterarNumeroCarga(a.Int(0), a.Text(1)); }},
    {74, "RemoverOutrosNumerosCarga", "RetornoOfboolean2",
     {{"protocoloCarga", P::Int, "", efNone, ""},
      {"numeroCarga", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.RemoverOutrosNumerosCarga(a.Int(0), a.Text(1)); }},
    {75, "ConsultarCargaPedido", "RetornoOfboolean2",
     {{"protocoloPedido", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConsultarCargaPedido(a.Int(0)); }},
    {76, "InformarInicioViagemCarga", "RetornoOfboolean2",
     {{"protocoloCarga", P::Int, "", efNone, ""},
      {"dataHora", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.InformarInicioViagemCarga(a.Int(0), a.Text(1)); }},
    {77, "BuscarCargasCanceladasPorTransportador", "RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2",
     {},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargasCanceladasPorTransportador(); }},
    {78, "ConfirmarIntegracaoCancelamentoTransportador", "RetornoOfstring2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarIntegracaoCancelamentoTransportador(a.Int(0)); }},
    {79, "BuscarDiarioBordo", "RetornoOfstring2",
     {{"protocoloCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarDiarioBordo(a.Int(0)); }},
    {80, "AlterarPedido", "RetornoOfboolean2",
     {{"alteracaoPedido", P::Obj, "Durudoz.ObjetosDeValor.WebService.Pedido", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AlterarPedido(a.Obj<AlteracaoPedido2>(0)); }},
    {81, "AtualizarModeloVeicularCarga", "RetornoOfboolean2",
     {{"modeloVeicular", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.Carga", efNillable, ""},
      {"protocolo", P::Obj, kWsCarga, efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AtualizarModeloVeicularCarga(a.Obj<ModeloVeicular2>(0), a.Obj<Protocolos4>(1)); }},
    {82, "BuscarReciboValePedagio", "RetornoOfstring2",
     {{"protocoloCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarReciboValePedagio(a.Int(0)); }},
    {83, "BuscarListaReciboValePedagio", "RetornoOfArrayOfstringuHEDJ7Dj2",
     {{"protocoloCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarListaReciboValePedagio(a.Int(0)); }},
    {84, "BuscarDocumentoCIOT", "RetornoOfstring2",
     {{"protocoloCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarDocumentoCIOT(a.Int(0)); }},
    {85, "ConsultarAlteracoesPedidosFinalizadas", "RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConsultarAlteracoesPedidosFinalizadas(a.Int(0), a.Int(1)); }},
    {86, "BuscarCargasComCanhotosDigitalizados", "RetornoOfPaginacaoOfint51p1vPsU2",
     {{"inicio", P::Int, "", efNone, ""},
      {"limite", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargasComCanhotosDigitalizados(a.Int(0), a.Int(1)); }},
    {87, "CriarFaixaTemperatura", "RetornoOfboolean2",
     {{"codigoIntegracao", P::Text, "", efNillable, ""},
      {"descricao", P::Text, "", efNillable, ""},
      {"faixaInicial", P::Dec, "", efNone, ""},
      {"faixaFinal", P::Dec, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.CriarFaixaTemperatura(a.Text(0), a.Text(1), a.Dec(2), a.Dec(3)); }},
    {88, "AtualizarFaixaTemperatura", "RetornoOfboolean2",
     {{"codigoIntegracao", P::Text, "", efNillable, ""},
      {"descricao", P::Text, "", efNillable, ""},
      {"faixaInicial", P::Dec, "", efNillable, ""},
      {"faixaFinal", P::Dec, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AtualizarFaixaTemperatura(a.Text(0), a.Text(1), a.Dec(2), a.Dec(3)); }},
    {89, "BuscarEDINotfisCargas", "RetornoOfArrayOfEDINotfisYCIsJlsP2",
     {{"dataHoraInicio", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarEDINotfisCargas(a.Text(0)); }},
    {90, "BuscarAgrupamentoCarga", "RetornoOfAgrupamentoCargaYCIsJlsP2",
     {{"protocoloCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarAgrupamentoCarga(a.Int(0)); }},
    {91, "ConfirmarConsultaAlteracoesPedidosFinalizadas", "RetornoOfboolean2",
     {{"protocolosIntegracaoPedido", P::Arr, "@arrays", efNillable, "int"}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarConsultaAlteracoesPedidosFinalizadas(a.Arr<ArrayOfint>(0)); }},
    {92, "BuscarCargaPedidoDestinado", "RetornoOfArrayOfCargaVQbIXuKl2",
     {},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargaPedidoDestinado(); }},
    {93, "BuscarDetalhesValePedagio", "RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU2",
     {{"protocoloCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarDetalhesValePedagio(a.Int(0)); }},
    {94, "ConfirmarIntegracaoCargaPedidoDestinado", "RetornoOfboolean2",
     {{"protocolo", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.ConfirmarIntegracaoCargaPedidoDestinado(a.Int(0)); }},
    {95, "DisponibilizarCargaPedidosDestinadoParaSeparacao", "RetornoOfboolean2",
     {{"pedidos", P::Arr, kWsCarga, efNillable, "Pedido"}},
     [](ICargas& c, Args& a) -> Result { return c.DisponibilizarCargaPedidosDestinadoParaSeparacao(a.Arr<ArrayOfPedido>(0)); }},
    {96, "BuscarCargaPorTransportador", "RetornoOfCargaVQbIXuKl2",
     {{"protocoloCarga", P::Int, "", efNone, ""}},
     [](ICargas& c, Args& a) -> Result { return c.BuscarCargaPorTransportador(a.Int(0)); }},
    {97, "SalvarProduto", "RetornoOfboolean2",
     {{"produto", P::Obj, "Durudoz.ObjetosDeValor.Embarcador.Pedido", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.SalvarProduto(a.Obj<Produto3>(0)); }},
    {98, "IniciarViagem", "RetornoOfboolean2",
     {{"chaveCTe", P::Text, "", efNillable, ""},
      {"dataInicioViagem", P::Text, "", efNillable, ""},
      {"nomeEmpurrador", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.IniciarViagem(a.Text(0), a.Text(1), a.Text(2)); }},
    {99, "FinalizarViagem", "RetornoOfboolean2",
     {{"chaveCTe", P::Text, "", efNillable, ""},
      {"dataFinalViagem", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.FinalizarViagem(a.Text(0), a.Text(1)); }},
    {100, "AtualizarPrevisaoEntrega", "RetornoOfboolean2",
     {{"chaveCTe", P::Text, "", efNillable, ""},
      {"dataPrevisaoEntrega", P::Text, "", efNillable, ""}},
     [](ICargas& c, Args& a) -> Result { return c.AtualizarPrevisaoEntrega(a.Text(0), a.Text(1)); }},
  };
  // The table is a function-local static, built on the first call and kept until the program ends.
  // References to rows, such as those the edge case test takes, therefore stay valid between
  // calls.
  return rows;
}

// The payload an envelope class's answer carries, and what must be read.
struct Payload {
  // Lookup key, which must equal the result name in the operations table. One entry serves all
  // operations with that envelope: RetornoOfboolean2 appears here once and answers FecharCarga,
  // VincularCargas and many others.
  const char* envelope;
  // A std::string where the neighbours are plain pointers, because many entries are put together
  // at run time from a namespace declaration and literals. It is raw XML, so special characters
  // must be escaped here.
  std::string objeto;      // the Objeto element
  // For a list this is the class of the item, not of the list: RetornoOfArrayOfCargaVQbIXuKl2
  // names Carga4. The generated class names carry digits that the XML element names lack, so the
  // item element is Carga while the class is Carga4.
  const char* objetoClass; // "" for a simple value
  // One member is enough to show that the payload was read into the right class. The page
  // envelopes use NumeroTotalDeRegistro, which spares them a list of items.
  const char* field;       // a member of the payload ("" for a simple value)
  // The text after parsing, not as written in the XML: the entry for RetornoOfstring2 sends
  // "recibo &lt;1&gt;" and expects "recibo <1>".
  const char* value;       // its text
};

// Sample answers keyed by envelope class. An operation whose result class has no entry here has
// nothing to be answered with or checked against, so a new envelope in the operations table needs
// an entry in this one too.
const std::vector<Payload>& Payloads() {
  // Prefix a belongs to the surrounding envelope and is used without being declared here, while b
  // is declared on Objeto itself because its namespace changes from entry to entry. List payloads
  // must hold exactly one item, as CheckEnvelope insists on a size of 1. The page entries use the
  // totals 1 to 9, a different one for each page class, so an answer read for the wrong page shows
  // up in the number.
  static const std::vector<Payload> rows{
      {"RetornoOfboolean2", "<a:Objeto>true</a:Objeto>", "", "", "true"},
      {"RetornoOfint2", "<a:Objeto>4711</a:Objeto>", "", "", "4711"},
      {"RetornoOfstring2", "<a:Objeto>recibo &lt;1&gt;</a:Objeto>", "", "", "recibo <1>"},
      {"RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", "<a:Objeto>EmCancelamento</a:Objeto>", "", "",
       "EmCancelamento"},
      {"RetornoOfArrayOfstringuHEDJ7Dj2",
       "<a:Objeto xmlns:b=\"" + std::string(kWcfArraysNs) + "\"><b:string>recibo-1.pdf</b:string></a:Objeto>", "",
       "", "recibo-1.pdf"},
      {"RetornoOfProtocolosVQbIXuKl2",
       "<a:Objeto" + In(kWsCarga) + "><b:ParametroIdentificacaoCliente>cli-9</b:ParametroIdentificacaoCliente></a:Objeto>",
       "Protocolos4", "ParametroIdentificacaoCliente", "cli-9"},
      {"RetornoOfArrayOfProtocolosVQbIXuKl2",
       "<a:Objeto" + In(kWsCarga) + "><b:Protocolos><b:RastreamentoPedido>R-1</b:RastreamentoPedido></b:Protocolos>"
       "</a:Objeto>",
       "Protocolos4", "RastreamentoPedido", "R-1"},
      {"RetornoOfAgrupamentoCargaYCIsJlsP2",
       "<a:Objeto" + In("Durudoz.ObjetosDeValor.Embarcador.Carga") +
           "><b:ProtocoloCargaAgrupadora>31</b:ProtocoloCargaAgrupadora></a:Objeto>",
       "AgrupamentoCarga2", "ProtocoloCargaAgrupadora", "31"},
      {"RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl2",
       "<a:Objeto" + In(kWsCarga) + "><b:CargaAgrupadaAguardandoIntegracao><b:ProtocoloCarga>32</b:ProtocoloCarga>"
       "</b:CargaAgrupadaAguardandoIntegracao></a:Objeto>",
       "CargaAgrupadaAguardandoIntegracao2", "ProtocoloCarga", "32"},
      {"RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2",
       "<a:Objeto" + In("Durudoz.ObjetosDeValor.WebService.CargaCancelamento") +
           "><b:CargaCancelamento><b:MotivoCancelamento>avaria</b:MotivoCancelamento></b:CargaCancelamento></a:Objeto>",
       "CargaCancelamento3", "MotivoCancelamento", "avaria"},
      {"RetornoOfArrayOfCargaIntegracaoVQbIXuKl2",
       "<a:Objeto" + In(kWsCarga) + "><b:CargaIntegracao><b:Adicional1>adic</b:Adicional1></b:CargaIntegracao></a:Objeto>",
       "CargaIntegracao2", "Adicional1", "adic"},
      {"RetornoOfArrayOfCargaSituacaoVQbIXuKl2",
       "<a:Objeto" + In(kWsCarga) + "><b:CargaSituacao><b:NumeroCarga>C-33</b:NumeroCarga></b:CargaSituacao></a:Objeto>",
       "CargaSituacao2", "NumeroCarga", "C-33"},
      {"RetornoOfArrayOfCargaVQbIXuKl2",
       "<a:Objeto" + In(kWsCarga) + "><b:Carga><b:DataCriacaoCarga>01/12/2026</b:DataCriacaoCarga></b:Carga></a:Objeto>",
       "Carga4", "DataCriacaoCarga", "01/12/2026"},
      {"RetornoOfArrayOfDocumentacaooGuvdyq52",
       "<a:Objeto" + In("Durudoz.ObjetosDeValor.Embarcador.Documentos") +
           "><b:Documentacao><b:CPFOperadorCarga>12345678909</b:CPFOperadorCarga></b:Documentacao></a:Objeto>",
       "Documentacao2", "CPFOperadorCarga", "12345678909"},
      {"RetornoOfArrayOfEDINotfisYCIsJlsP2",
       "<a:Objeto" + In("Durudoz.ObjetosDeValor.Embarcador.Carga") +
           "><b:EDINotfis><b:EDI>000NOTFIS</b:EDI></b:EDINotfis></a:Objeto>",
       "EDINotfis2", "EDI", "000NOTFIS"},
      {"RetornoOfArrayOfRateioFreteProdutoknUzgH842",
       "<a:Objeto" + In("Durudoz.ObjetosDeValor.Embarcador.Pedido") +
           "><b:RateioFreteProduto><b:CodigoProduto>P-7</b:CodigoProduto></b:RateioFreteProduto></a:Objeto>",
       "RateioFreteProduto2", "CodigoProduto", "P-7"},
      {"RetornoOfCargaCancelamentoVQbIXuKl2",
       "<a:Objeto" + In(kWsCarga) + "><b:MotivoCancelamento>duplicada</b:MotivoCancelamento></a:Objeto>",
       "CargaCancelamento4", "MotivoCancelamento", "duplicada"},
      {"RetornoOfCargaVQbIXuKl2",
       "<a:Objeto" + In(kWsCarga) + "><b:DataPrevisaoEntrega>24/12/2026</b:DataPrevisaoEntrega></a:Objeto>", "Carga4",
       "DataPrevisaoEntrega", "24/12/2026"},
      {"RetornoOfCargapqvO6z3K2",
       "<a:Objeto" + In("Durudoz.ObjetosDeValor.WebService.Carga.Resumo") + "><b:Protocolo>34</b:Protocolo></a:Objeto>",
       "Carga3", "Protocolo", "34"},
      {"RetornoOfCarregamentoPreCargaYCIsJlsP2",
       "<a:Objeto" + In("Durudoz.ObjetosDeValor.Embarcador.Carga") +
           "><b:NumeroPreCarga>PC-35</b:NumeroPreCarga></a:Objeto>",
       "CarregamentoPreCarga2", "NumeroPreCarga", "PC-35"},
      // Pages: Itens and NumeroTotalDeRegistro, in the envelopes' namespace.
      {"RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2",
       "<a:Objeto><a:NumeroTotalDeRegistro>1</a:NumeroTotalDeRegistro></a:Objeto>", "PaginacaoOfCarregamentoYCIsJlsP2",
       "NumeroTotalDeRegistro", "1"},
      {"RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU2",
       "<a:Objeto><a:NumeroTotalDeRegistro>2</a:NumeroTotalDeRegistro></a:Objeto>",
       "PaginacaoOfModeloVeicularYCIsJlsP2", "NumeroTotalDeRegistro", "2"},
      {"RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2",
       "<a:Objeto><a:NumeroTotalDeRegistro>3</a:NumeroTotalDeRegistro></a:Objeto>", "PaginacaoOfProtocolosVQbIXuKl2",
       "NumeroTotalDeRegistro", "3"},
      {"RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU2",
       "<a:Objeto><a:NumeroTotalDeRegistro>4</a:NumeroTotalDeRegistro></a:Objeto>", "PaginacaoOfProtocolosoGuvdyq52",
       "NumeroTotalDeRegistro", "4"},
      {"RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU2",
       "<a:Objeto><a:NumeroTotalDeRegistro>5</a:NumeroTotalDeRegistro></a:Objeto>",
       "PaginacaoOfRetornoAlteracaoPedidoR2jBdO9H2", "NumeroTotalDeRegistro", "5"},
      {"RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU2",
       "<a:Objeto><a:NumeroTotalDeRegistro>6</a:NumeroTotalDeRegistro></a:Objeto>",
       "PaginacaoOfTipoCargaEmbarcadorYCIsJlsP2", "NumeroTotalDeRegistro", "6"},
      {"RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU2",
       "<a:Objeto><a:NumeroTotalDeRegistro>7</a:NumeroTotalDeRegistro></a:Objeto>", "PaginacaoOfTipoOperacaoYCIsJlsP2",
       "NumeroTotalDeRegistro", "7"},
      {"RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU2",
       "<a:Objeto><a:NumeroTotalDeRegistro>8</a:NumeroTotalDeRegistro></a:Objeto>", "PaginacaoOfValePedagioVQbIXuKl2",
       "NumeroTotalDeRegistro", "8"},
      {"RetornoOfPaginacaoOfint51p1vPsU2",
       "<a:Objeto><a:NumeroTotalDeRegistro>9</a:NumeroTotalDeRegistro></a:Objeto>", "PaginacaoOfint2",
       "NumeroTotalDeRegistro", "9"},
  };
  // PayloadOf hands out references into this table, which is safe to do only because the table is
  // static and never changed after it is built.
  return rows;
}

// Binds the shared lookup to this service's table. The qualified name is needed: this function
// hides the shared one of the same name, so an unqualified call would not find the version with
// two arguments.
const Payload& PayloadOf(const std::string& envelope) { return tms::test::PayloadOf(Payloads(), envelope); }

// Joins the two tables: the slot goes into the envelope's own members, the payload comes from the
// entry for the row's result class. CheckEnvelope later expects the code 200 plus that slot, so
// the reply for slot 47 must come back with 247.
std::string Reply(const Row& row) { return EnvelopeReply(row.slot, PayloadOf(row.result).objeto); }

// The SOAPAction of an operation, from the service namespace, the interface name and the operation
// name. It is used both to tell the peer what to serve and to state what the registry should
// answer.
std::string Action(const std::string& op) { return kService + "ICargas/" + op; }

// The envelope read: its class, Status, CodigoMensagem, and its payload's
// class and one field.
void CheckEnvelope(const Row& row, const TRemotable* r) {
  // The dereferences below need this check. A failed ASSERT leaves this function only, so whoever
  // called it carries on with the next step.
  ASSERT_NE(r, nullptr);
  // Compares the class the object really has at run time, since the calls return the answer
  // through the common Result type and the static type says nothing about the envelope.
  EXPECT_STREQ(r->ClassType().name, row.result);
  EXPECT_EQ(TextOfMember(*r, "Status"), "true");
  // Ties the answer to the operation that was called. Dozens of operations share
  // RetornoOfboolean2, so the class name alone would not reveal an answer belonging to another
  // slot. For slot 53 the text is "253".
  EXPECT_EQ(TextOfMember(*r, "CodigoMensagem"), std::to_string(200 + row.slot));
  const Payload& want = PayloadOf(row.result);
  // Objeto is looked up by name in the class description, which lets one function check envelopes
  // of unrelated C++ types. The check that follows guards against a class that does not describe
  // such a member.
  const PropInfo* objeto = r->ClassType().Find("Objeto");
  ASSERT_NE(objeto, nullptr);
  // From here type and value move together: type says how to interpret the untyped address in
  // value. Any step that changes one has to change the other, as the list branch below does.
  const TypeDesc* type = objeto->type;
  const void* value = objeto->Field(*r);
  // A list is reduced to its first item, after which the remaining checks are the same as for a
  // payload without a list. For RetornoOfArrayOfProtocolosVQbIXuKl2 the type goes from the list to
  // its item class, Protocolos4.
  if (type->kind == Kind::Array) {
    // Has to stop the function when it fails, because the next line reads item 0. It also catches
    // items that were dropped or read twice, as each sample list holds one.
    ASSERT_EQ(type->size(value), 1u);
    // The value is moved first, while type still describes the list. With the two assignments
    // swapped, at() would be asked of the item's description instead.
    value = type->at(value, 0);
    type = &type->item();
  }
  // Covers numbers, Booleans, strings and enumerations, and also the list of strings once it has
  // been reduced to its item. Such values have no members, so objetoClass and field stay empty in
  // their entries and are not looked at.
  if (type->kind != Kind::Class) {
    // Comparing as text keeps one column in the table for all simple kinds: "true", "4711" and
    // "EmCancelamento" pass through the same line.
    EXPECT_EQ(type->toText(value), want.value);
    return;
  }
  // A class payload is held through a pointer, which is null when nothing was read into it. That
  // has to be ruled out before its class and member are asked for.
  const TRemotable* payload = type->object(value);
  ASSERT_NE(payload, nullptr);
  EXPECT_STREQ(payload->ClassType().name, want.objetoClass);
  // For a list of loads, for instance, this reads DataCriacaoCarga of the single Carga4 and
  // expects "01/12/2026".
  EXPECT_EQ(TextOfMember(*payload, want.field), want.value);
}

// Hands the two free functions to the shared fixture as static members of one type, since a
// template can take a type but not a loose pair of functions by name. The test:: qualifier is
// essential: inside the struct the plain names mean the members themselves, and Reply would call
// itself without end.
struct Envelopes {
  static std::string Reply(const Row& row) { return test::Reply(row); }
  static void CheckEnvelope(const Row& row, const TRemotable* r) { test::CheckEnvelope(row, r); }
};

// A named array and not a literal in the line below, because C++ does not accept a string literal
// as a template argument. It needs static storage for the same reason.
const char kInterface[] = "ICargas";
// The fixture brings the client and the peer it talks to, under the names client and peer,
// together with the checks that walk the whole table. What is particular to this service comes in
// through the template arguments: row type, factory, interface name, operations and envelope
// checks.
class CargasInterface : public ServiceCallTest<ServiceOf<Row, GetICargas, kInterface, Operations, Envelopes>> {};

}  // namespace

TEST_F(CargasInterface, EveryOperationSendsEachValueInItsElementAndReadsItsEnvelope) {
  // 101 is the number of rows, slots 0 to 100. It is written out instead of taken from the table's
  // size, so that a row lost from the table cannot go unnoticed. The registration test at the end
  // states the same number twice, and all three must change together when an operation is added.
  CheckEveryOperationWithValues(101);
}

TEST_F(CargasInterface, EmptyTextsAndObjectsTravelAsNilWhereNillableTheEnumerationNever) {
  // Uses the same rows with Args in its empty form. Numbers, Booleans and the enumeration have no
  // empty form there, which is why the forma of AverbarCarga is expected as Definitiva and not as
  // nil.
  CheckEveryOperationWithEmpties();
}

TEST_F(CargasInterface, TheTablesEdgeCases) {
  // The return type is spelt out so that the row is returned by reference; a deduced type would
  // copy the row with its parameter list at each use. The index is not range checked, so a slot
  // must be between 0 and 100.
  auto row = [](int slot) -> const Row& { return Operations()[slot]; };
  // Folds two facts about a registered parameter into one number: its flags in the low bits, and
  // 0x100 when its type is marked as registered. A nillable text gives 0x100 with efNillable set,
  // a plain Boolean gives 0.
  auto flags = [](const char* op, const char* param) {
    // Reads the process's registry, the one the client works from, and not the table above. The
    // expectations in the cases are therefore a second statement of the contract, independent of
    // both.
    for (const auto& p : InvRegistry().Get("ICargas").Method(op).params)
      if (p.name == param) return static_cast<int>(p.flags) | (p.registered ? 0x100 : 0);
    // No parameter has that name. The value must differ from 0, which is a legitimate answer for
    // an unflagged scalar; otherwise a misspelt name in a case would pass as "no flags".
    return -1;
  };
  // The same bit the lambda above sets. It has to stay clear of the flag values, or the two facts
  // could no longer be told apart in one number.
  const int registered = 0x100;
  // The checks capture the test's locals by reference. That holds because the array and the loop
  // that runs them live in the same function body as those locals.
  struct Case {
    const char* name;
    std::function<void()> check;
  };
  // The cases share one peer and one client. Those that look at a request read peer.Last()
  // directly after their own call, so they do not depend on the order of the cases.
  const Case cases[] = {
      {"the temperature range's decimals are nillable when updated, without flags when created",
       [&] {
         // The two operations take the same names and the same decimal arguments in C++, so
         // nothing but the registration tells them apart. The registered mark follows from the
         // nillable flag for scalars: the updating operation gives 0x100 with efNillable, the
         // creating one a bare 0.
         EXPECT_EQ(flags("AtualizarFaixaTemperatura", "faixaInicial"), registered | efNillable);
         EXPECT_EQ(flags("AtualizarFaixaTemperatura", "faixaFinal"), registered | efNillable);
         EXPECT_EQ(flags("CriarFaixaTemperatura", "faixaInicial"), 0);
         EXPECT_EQ(flags("CriarFaixaTemperatura", "faixaFinal"), 0);
         // A third decimal, from an operation of another kind, confirms that an unflagged decimal
         // carries no registered mark either.
         EXPECT_EQ(flags("AverbarCarga", "novoValorMercadoria"), 0);
       }},
      {"the carrier's loads take a nillable Boolean, the separation's Boolean has no flags",
       [&] {
         // The same rule seen on Booleans: the nillable one is marked as registered, the plain one
         // on the next line is not. Both are passed as an ordinary bool, so the difference is
         // invisible at the call.
         EXPECT_EQ(flags("BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares"), registered | efNillable);
         EXPECT_EQ(flags("InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada"), 0);
       }},
      {"the insurance form travels in the enumerations' namespace without flags, as the value's name",
       [&] {
         // The enumeration breaks the pattern of the scalars: it has no flags, yet it is marked as
         // registered, so the number is exactly 0x100. A comparison against 0 would be wrong here.
         EXPECT_EQ(flags("AverbarCarga", "forma"), registered);
         Result r;
         // Slot 48 is AverbarCarga. The value form is needed, because it makes Forma(5) send
         // Provisoria, which is what the last line of this case looks for.
         Args a(48, false);
         r = row(48).call(*client, a);
         // A copy of the request just sent. It must be taken after the call and before any other,
         // as the peer reports the latest one.
         const SoapRequest q = peer.Last();
         const SoapElement* forma = q.Element.Child("forma");
         // Stops this case when the element is absent, since the next two lines dereference the
         // pointer.
         ASSERT_NE(forma, nullptr);
         // The table holds the short name, the request the full URI, so the expected value goes
         // through the same helper that builds data contract namespaces.
         EXPECT_EQ(forma->Namespace, DataContractNs("Durudoz.Enumeradores"));
         // The name travels, not the enumerator's number, so renaming the C++ enumerator's
         // registered text would change the contract.
         EXPECT_EQ(forma->Text, "Provisoria");
       }},
      {"operations without parameters send an empty operation element",
       [&] {
         // These are the four rows with an empty parameter list. The list of slots is written by
         // hand, so a new operation without parameters has to be added here to be covered.
         for (int slot : {19, 36, 77, 92}) {
           SCOPED_TRACE(row(slot).op);
           // Checks the table before the call, so that a row which gained a parameter is reported
           // as such and not as a puzzling request.
           EXPECT_TRUE(row(slot).params.empty());
           Result r;
           // The row's call takes an Args by signature, although the four lambdas for these slots
           // never use it.
           Args a(slot, false);
           r = row(slot).call(*client, a);
           const SoapRequest q = peer.Last();
           // The operation element has to be present under its own name even with nothing to
           // carry, because it forms the whole body of the request.
           EXPECT_EQ(q.Operation, row(slot).op);
           EXPECT_TRUE(q.Element.Children.empty());
           // Together with the line above this excludes stray content of both sorts, child
           // elements and text.
           EXPECT_EQ(q.Element.Text, "");
         }
       }},
      {"misspelt names travel as they are spelt",
       [&] {
         // The service's own spelling is the contract. Correcting a name in the client would
         // change the action it sends, and an endpoint answers an unknown action with a fault, as
         // the ContractFilter test below shows.
         for (const char* op : {"AtualizarPLPeObejtoPostalCorreios", "InformarSinitroAvariaCarga"})
           EXPECT_EQ(InvRegistry().Get("ICargas").SOAPActionOf(op), Action(op));
         // In the three rows the fifth parameter, index 4, has this spelling. It stands next to
         // codigoOrdemServico, spelt the other way, which makes a well-meant correction tempting.
         for (int slot : {48, 49, 50}) EXPECT_STREQ(row(slot).params[4].name, "numeroOrgemServico");
         // The same spelling must be found in the registry. If it had been altered there, flags
         // would return -1 and the comparison would fail.
         EXPECT_EQ(flags("AverbarCarga", "numeroOrgemServico"), registered | efNillable);
         // This name and the three below begin with a capital letter, unlike the neighbouring
         // parameters of the service. XML names are case sensitive, so the capital is part of the
         // contract as much as the misspellings are.
         EXPECT_EQ(flags("EncerrarCarga", "ObservacaoEncerramento"), registered | efNillable);
         EXPECT_EQ(flags("AdicionarAgrupamentoDeCargas", "Agrupador"), registered | efNillable);
         EXPECT_EQ(flags("AgruparCargas", "ProtocoloCargas"), registered | efNillable);
         EXPECT_EQ(flags("ConfirmarIntegracaoCargasAgrupadas", "ListaProtocoloCarga"), registered | efNillable);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An ASSERT that fails inside a check leaves that lambda and nothing more, so the later cases
    // still run. The trace set on the line above puts the case's name on each failure message.
    c.check();
  }
}

TEST_F(CargasInterface, TextArgumentsTravelAsTextWhateverTheyHold) {
  // Set once before the loop and used for all four calls. Slot 53 is this operation's row, so the
  // reply carries its envelope with the payload EmCancelamento.
  peer.ReplyResult("SolicitarCancelamentoDaCarga", Reply(Operations()[53]));
  // Each text attacks the markup differently if written unescaped: the first closes its own
  // element and opens another, the second holds the end mark of a CDATA section, the third a
  // complete section beside a bare ampersand, the fourth both kinds of quotes and a letter outside
  // ASCII.
  const std::string motivos[] = {"</motivoDoCancelamento><x>", "]]>", "a <![CDATA[b]]> & c", "\"aspas\" 'e' ç"};
  for (const std::string& motivo : motivos) {
    SCOPED_TRACE(motivo);
    // The text is the second argument, between a number and another text, so damage to it would
    // also show in its neighbours.
    Result r = client->SolicitarCancelamentoDaCarga(7, motivo, "usuário");
    // A returned envelope shows that the peer could parse the request as well-formed XML and
    // matched it to the operation.
    ASSERT_NE(r, nullptr);
    const SoapRequest q = peer.Last();
    // A text that closed its element early would change this count. The check also has to stop the
    // test when it fails, because children 1 and 2 are read next.
    ASSERT_EQ(q.Element.Children.size(), 3u);
    EXPECT_EQ(q.Element.Children[1].Name, "motivoDoCancelamento");
    // Compared after the peer has parsed the request, so it is the value that must survive.
    // Whether the client writes entities or some other valid form is left open.
    EXPECT_EQ(q.Element.Children[1].Text, motivo);
    // Markup inside the text must not have turned into elements, as "<x>" in the first sample
    // would if it went out unescaped.
    EXPECT_TRUE(q.Element.Children[1].Children.empty());
    // The argument after the altered one arrives in its own element, with its accented letter
    // intact.
    EXPECT_EQ(q.Element.Children[2].Text, "usuário");
  }
}

TEST_F(CargasInterface, NoFailureReadsAsSuccess) {
  // One operation is taken through all failures. Each Reply call below replaces what the peer
  // answered for it before, so the steps must keep the setting of the reply directly ahead of the
  // call it is meant for.
  const std::string op = "FecharCarga";
  // A SOAP fault: its text.
  peer.ReplyFault(op, "s:Server", "Carga 7 não encontrada");
  // The exception's text has to be the fault string alone, with no prefix added and the accented
  // letter preserved, since this is a comparison for equality.
  EXPECT_EQ(testkit::Raised<ERemotableException>([&] { client->FecharCarga(7); }), "Carga 7 não encontrada");
  // An error page that is no SOAP message.
  peer.ReplyRaw(op, 503, "text/html", "<html><body>Service Unavailable</body></html>");
  // Written as a try block because the status code is wanted and Raised returns the text. An
  // exception of another type is not caught here and makes the test fail, which is intended.
  try {
    client->FecharCarga(7);
    // Reached when the call returns normally. Without this line a client that swallowed the error
    // page would pass unnoticed.
    ADD_FAILURE() << "a 503 page was taken as an answer";
  } catch (const ESOAPHTTPException& e) {
    // The HTTP status is kept as a number in the exception, so callers can tell a 503 from a 415
    // without searching the message.
    EXPECT_EQ(e.StatusCode(), 503);
  }
  // An answer without its result, and a nil one: no envelope, none made up.
  peer.ReplyRaw(op, 200, "text/xml; charset=utf-8",
                testkit::SoapEnvelope("<FecharCargaResponse xmlns=\"http://tempuri.org/\"/>"));
  // The HTTP status is 200 and the message is valid SOAP, so nothing is raised; the missing result
  // element shows as a null pointer. Callers must therefore test the pointer before reading
  // Status, as a missing exception alone does not mean that an envelope came back.
  EXPECT_EQ(client->FecharCarga(7), nullptr);
  peer.ReplyNil(op);
  // A nil result element and an absent one give the caller the same thing, a null pointer.
  EXPECT_EQ(client->FecharCarga(7), nullptr);
  // The endpoint refuses another content type with 415.
  peer.Accept("application/soap+xml; charset=utf-8");
  // The new content type applies to the peer and not to one reply, so later calls in this test
  // would be refused too. That makes this the step to keep last.
  try {
    client->FecharCarga(7);
    ADD_FAILURE() << "a 415 was taken as an answer";
  } catch (const ESOAPHTTPException& e) {
    EXPECT_EQ(e.StatusCode(), 415);
  }
  // The refused request is in the peer's record with its status, which shows that the 415 was
  // given by the endpoint and not made up on the client's side.
  EXPECT_EQ(peer.Last().Status, 415);
}

TEST(CargasInterfacePeer, AnActionTheEndpointDoesNotServeIsAContractFilterMismatch) {
  // These tests do without the fixture, because they need a peer set up in their own way. They
  // therefore register the clients and create peer and client themselves.
  RegisterSoapClients();
  WcfSoapPeer peer;
  // FecharCarga is the one operation served. The client knows the whole interface all the same, so
  // calling another operation gets past the client and is turned down by the endpoint.
  peer.Serve(Action("FecharCarga"), "FecharCarga");
  auto client = GetICargas(peer.Url());
  // EncerrarCarga is a valid operation of the interface with valid arguments, so the action is the
  // sole reason for the refusal. The text is kept because two separate parts of it are looked for.
  const std::string raised = testkit::Raised<ERemotableException>([&] { client->EncerrarCarga(1, "fim"); });
  // Looks for part of the message, so the words around it may vary. The full action is in the
  // expected text, which proves that the client sent the action of the operation called.
  EXPECT_NE(raised.find("The message with Action '" + Action("EncerrarCarga") + "' cannot be processed"),
            std::string::npos)
      << raised;
  EXPECT_NE(raised.find("ContractFilter mismatch"), std::string::npos);
  // Called a second time because Raised gives back the text alone, while the fault code has to be
  // read from the exception object. The call above has already shown that this one raises.
  try {
    client->EncerrarCarga(1, "fim");
  } catch (const ERemotableException& e) {
    // The code arrives with its namespace prefix still on it, so code that compares fault codes
    // has to expect the "a:" in front.
    EXPECT_EQ(e.FaultCode(), "a:ActionNotSupported");
  }
  // SOAP 1.1 faults travel with HTTP status 500. That status must not be reported as a plain HTTP
  // error when the body holds a fault, which is why the exception above is ERemotableException and
  // not ESOAPHTTPException.
  EXPECT_EQ(peer.Last().Status, 500);
  // The peer records the operation even when it does not serve it, so the request did reach the
  // endpoint.
  EXPECT_EQ(peer.Last().Operation, "EncerrarCarga");
}

TEST(CargasInterfacePeer, AnAddressMustBeGivenAndTheServersCertificateIsVerified) {
  RegisterSoapClients();
  // The refusal comes from the factory itself, before any operation is called, and the message
  // names the service so that a missing setting can be traced.
  EXPECT_EQ(testkit::Raised<ESOAPHTTPException>([] { GetICargas(""); }),
            "No address was given for the service ICargas");

  // Holds the files of the certificate made below. It is created ahead of the inner block and
  // removed behind it, because the peer and the trusted transport use those files in between.
  const std::string dir = peers::MakePrivateFolder("nf-icargas-tls");
  {
    // Signed by itself, so no authority the system knows vouches for it, and issued for the
    // loopback address, so that once it is trusted the host check can succeed as well.
    const peers::TestCertificate cert = peers::MakeSelfSignedCertificate(dir, "IP:127.0.0.1");
    WcfSoapPeer peer(cert);
    peer.Serve(Action("FecharCarga"), "FecharCarga");
    // rfind with position 0 is a test for the prefix. It must stop the test on failure: over plain
    // HTTP the checks below would say nothing about certificates.
    ASSERT_EQ(peer.Url().rfind("https://", 0), 0u);
    // Not trusted: refused before anything is sent.
    const std::string refused = testkit::Raised<ESOAPHTTPException>([&] { GetICargas(peer.Url())->FecharCarga(1); });
    // The message must name the address, which a maintainer needs when several services are
    // configured. The rest of the text is left to the transport and is printed if the check fails.
    EXPECT_NE(refused.find("Error sending the SOAP request to " + peer.Url()), std::string::npos) << refused;
    // The refusal happened while the connection was being secured: no request, and so no data of
    // the call, had reached the peer.
    EXPECT_EQ(peer.Calls(), 0u);
    // Trusted through the settings: the same call goes through.
    HttpTransportSettings trusted = SoapTransportSettings();
    // A self-signed certificate is its own issuer, so the same file serves as the list of trusted
    // authorities.
    trusted.caFile = cert.CertFile;
    // The transport is passed to this one client through the factory's second argument.
    // Verification stays switched on; what changes is whom it accepts.
    auto client = GetICargas(peer.Url(), std::make_shared<CurlHttpTransport>(trusted));
    // The peer serves the action but was given no result for it, hence the null answer. The point
    // is that the call no longer raises.
    EXPECT_EQ(client->FecharCarga(1), nullptr);
    // One call in total: the refused attempt left no trace, and the trusted one was sent once,
    // without a repeat.
    EXPECT_EQ(peer.Calls(), 1u);
  }
  // Comes after the inner block has closed, so the peer, the client and its transport are gone
  // before their files are deleted.
  std::filesystem::remove_all(dir);
}

TEST(CargasInterfaceRegistration, TheInterfaceRegistersInTheServicesOrder) {
  // A registry of its own, empty at the start, so that the order found in it is the work of the
  // next line alone and not of whatever the process registered when it loaded.
  TInvokableClassRegistry inv;
  RegisterICargasInterface(inv);
  // Compares the order of registration with the order of the rows. That is why the rows follow the
  // service's slots and why a new operation must take the same place in both.
  CheckRegistrationOrder(inv, Operations());

  const InterfaceEntry& e = inv.Get("ICargas");
  // Checks the entry's identity and, as a sample, the action of AdicionarCarga, written out in
  // full here instead of being built with Action, so that a wrong service namespace cannot hide on
  // both sides. 101u is again the number of operations.
  CheckInterfaceEntry(e, "ICargas", "{84AE44A1-D31A-3469-0250-07F89224BC94}", "AdicionarCarga",
                      "http://tempuri.org/ICargas/AdicionarCarga", 101u, Operations());

  // Again: nothing changes; and the module's load registered it in the
  // process's registry.
  CheckRegistersOnce(inv, RegisterICargasInterface, "ICargas", 101u);
}

}  // namespace nf::tms::cargas::test
