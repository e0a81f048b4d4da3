// The statements of the freight letters and the fuelling orders: the
// letter's data as a table of named fields (both letter queries share it,
// one reads key list 6, the other key list 5), the documents of a letter's
// CT-e, the register rows of one letter and the fuelling orders of the
// trips of the CT-es of key list 5.
#pragma once
#include <string>

namespace nf::edoc::sqlcarta {

// One field of the letter: the expression and the name it is read by.
struct CampoCartaFrete {
  const char* expressao;
  const char* nome;
};
extern const CampoCartaFrete kCamposCartaFrete[];
extern const int kQuantidadeCamposCartaFrete;

// The letters of the CT-es under `chave` (5 printed, 6 new), without those
// whose subcontractor is the company's own fleet.
std::string Q_CartaFrete(int chave);

extern const char* const Q_CartaFreteNotas;           // :ID_CTE
extern const char* const qryImpressaocartaFrete;      // :sequencial_carta_frete
extern const char* const Q_CTE_Viagem_Abastecimento;  // key list 5
extern const char* const Q_RetirarCabecalho;          // :sequencial_transportadora

}  // namespace nf::edoc::sqlcarta
