// A title filled with one set of account and slip data, shared by the boleto
// tests; each case changes only what it is about.
#pragma once
#include <memory>

#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/DateTime.h"

namespace nf::boletos::teste {

inline std::unique_ptr<TbkTitulo> NovoTitulo(const char* banco) {
  auto t = std::make_unique<TbkTitulo>();
  auto& conta = t->Cedente.ContaBancaria;
  conta.Banco.SetCodigo(banco);
  conta.CodigoAgencia = "1234";
  conta.DigitoAgencia = "5";
  conta.PostoAgencia = "07";
  conta.NumeroConta = "6789012";
  conta.DigitoConta = "3";
  conta.TipoContrato = "11";
  conta.NumeroContrato = "2233445";
  conta.DigitoContrato = "6";
  conta.CodigoAgenciaCorrespondente = "45";
  t->Cedente.CodigoCedente = "7654321";
  t->Cedente.DigitoCodigoCedente = "8";
  t->Cedente.CodigoConvenio = "1234567";
  t->Cedente.CodigoEmpresaBanco = "99887766";
  t->Carteira = "12";
  t->NossoNumero = "12345678";
  t->Parcela = "1";
  t->DataJuliana = "2354";
  t->DataVencimento = DataDe(2024, 8, 30);
  t->ValorDocumento = 123.45;
  return t;
}

// Fixes the process clock for the life of the object.
class RelogioFixo {
public:
  explicit RelogioFixo(core::TDateTime agora) { core::SetClock(std::make_shared<core::FixedClock>(agora)); }
  ~RelogioFixo() { core::SetClock(nullptr); }
};

}  // namespace nf::boletos::teste
