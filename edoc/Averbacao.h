// The records of the CT-e's cargo-insurance registration (eDocAverbacao.cpp):
// what one call sends and what its reply says.
#pragma once
#include <string>

namespace nf::edoc {

enum class TTipoRetorno { trAverbado, trErroAverbacao, trTeste, trNaoUtilizaWebService, trNaoPossuiSeguradora };

// The request data of one CT-e. retorno: 1 the insurer registers through the
// service, 0 it does not, -1 the CT-e has no insurance row to register.
struct TEnvioAverbacao {
  bool utilizaWebService = false;
  std::string usuario, senha, codAtm, xmlCte, xmlCteCancel;
  int retorno = -1;
};

// The service's reply read into its fields; XML is the whole reply.
struct TXMLAverbacao {
  std::string XML, NumDoc, SerieDoc, FilialDoc, CNPJEmissor, DataAverbacao, HoraAverbacao, ProtocoloAverbacao,
      CodigoErro, ValorEnviado, ValorEsperado, Limite, DescCompletaErro;
  TTipoRetorno tipoRetorno = TTipoRetorno::trErroAverbacao;
};

}  // namespace nf::edoc
