// Fuzz target: a bank slip title filled from outside text, through the
// title routines: own-number digit, barcode, digitable line, bars, the
// bank's printed fields and the check-digit helpers. The input's lines fill,
// in order: bank code, own number, portfolio, branch, account, beneficiary
// code, agreement, contract, due date (days since 1899-12-30), value, an edit
// mask and the instalment. Dates and values may be anything a number text
// can say: the routines refuse what their types cannot hold.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "FuzzTarget.h"
#include "boletos/BoletoKit/bkBancos.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/BoletoKit/bkDigitos.h"

namespace {

double Numero(const std::string& text) {
  char* end = nullptr;
  return std::strtod(text.c_str(), &end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nf::boletos;
  std::vector<std::string> f = fuzz::Lines(fuzz::Text(data, size));
  f.resize(12);
  TbkTitulo t;
  auto& conta = t.Cedente.ContaBancaria;
  conta.Banco.SetCodigo(f[0]);
  t.NossoNumero = f[1];
  t.Carteira = f[2];
  conta.CodigoAgencia = f[3];
  conta.NumeroConta = f[4];
  t.Cedente.CodigoCedente = f[5];
  t.Cedente.CodigoConvenio = f[6];
  conta.NumeroContrato = f[7];
  t.DataVencimento = Numero(f[8]);
  fuzz::Tolerating([&] { t.ValorDocumento = Numero(f[9]); });
  t.Parcela = f[11];

  fuzz::Tolerating([&] { t.CalcularDigitoNossoNumero(); });
  fuzz::Tolerating([&] {
    auto codigo = t.CodigoBarra();
    codigo->LinhaDigitavel();
    codigo->SequenciaBarras();
    codigo->Imagem();
  });
  fuzz::Tolerating([&] {
    std::string agencia, nosso, carteira, especie, uso;
    FormatarBoletoSeDisponivel(t, agencia, nosso, carteira, especie, uso);
  });
  fuzz::Tolerating([&] { t.ModuloHsbc(f[1], f[2], f[3]); });
  fuzz::Tolerating([&] { MontarCodigoBarra(f[0], f[1], f[2], f[3]); });
  fuzz::Tolerating([&] { LinhaDigitavelDe(f[1]); });
  fuzz::Tolerating([&] { FormatarMascara(f[10], f[1]); });
  fuzz::Tolerating([&] { FatorVencimentoCodigoBarra(t.DataVencimento); });
  for (const std::string& digitos : {f[1], f[5]}) {
    fuzz::Tolerating([&] { DigitoModulo10(digitos); });
    fuzz::Tolerating([&] { DigitoModulo11(digitos, 2 + static_cast<int>(size % 8), size & 1); });
    fuzz::Tolerating([&] { DigitoModulo11Alternativo(digitos); });
    fuzz::Tolerating([&] { DigitoPesos1973(digitos); });
    fuzz::Tolerating([&] { CalcularDigitosAsbace(digitos); });
    fuzz::Tolerating([&] { RemoverZerosEsquerda(digitos); });
    fuzz::Tolerating([&] { AjustarTamanho(digitos, static_cast<int>(size % 50)); });
  }
  return 0;
}
