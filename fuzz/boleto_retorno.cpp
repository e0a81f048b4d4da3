// Fuzz target: a collection return file from outside, through the banks'
// readers (Caixa CNAB240 and CNAB400, Itaú CNAB400) as the collection frame
// hands it to them: its bytes decoded as the file's byte-order mark or code
// page says, a line at a time. A reader either fills the titles or refuses
// the file with the module's error and leaves none.
#include <cstdlib>

#include "FuzzTarget.h"
#include "boletos/BoletoKit/bkArquivoCNAB.h"
#include "boletos/BoletoKit/bkBancos.h"
#include "boletos/BoletoKit/bkCobranca.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nf::boletos;
  const core::TStringList linhas = cnab::LinhasDoArquivo(fuzz::Text(data, size));
  for (const char* banco : {"104", "341"}) {
    TbkCobranca cobranca;
    cobranca.NomeArquivo = "retorno.ret";
    bool lido = false;
    fuzz::Tolerating([&] {
      EncontrarRegraBanco(banco)->LerRetorno(cobranca, linhas);
      lido = true;
    });
    if (!lido && cobranca.Titulos.Count() != 0) std::abort();  // a refused file left titles behind
  }
  return 0;
}
