// A title filled with one set of account and slip data, shared by the boleto
// tests; each case changes only what it is about.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/DateTime.h"
#include "platform/core/Text.h"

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

// A fixed-width line of n blanks with each text at its 1-based position, as
// the banks' manuals place them (positions count characters).
inline std::string Linha(size_t n, std::initializer_list<std::pair<int, std::string>> campos) {
  std::u32string l(n, U' ');
  for (const auto& [inicio, texto] : campos) {
    std::u32string t = core::ToU32(texto);
    l.replace(static_cast<size_t>(inicio - 1), t.size(), t);
  }
  l.resize(n, U' ');
  return core::FromU32(l);
}

// Fixes the process clock for the life of the object.
class RelogioFixo {
public:
  explicit RelogioFixo(core::TDateTime agora) { core::SetClock(std::make_shared<core::FixedClock>(agora)); }
  ~RelogioFixo() { core::SetClock(nullptr); }
};

}  // namespace nf::boletos::teste
