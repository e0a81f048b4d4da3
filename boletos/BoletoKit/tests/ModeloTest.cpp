// The boleto data model: defaults, normalised writes, Assign and the owning
// title list.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/Exceptions.h"
#include "testkit/Raised.h"

namespace nf::boletos {
namespace {

using teste::NovoTitulo;

// Checks what the model does to data before a barcode or report uses it. Setters normalise bank
// code, state and postal code as they store them, and Assign copies a title selectively into an
// existing one. TbkTituloList builds on both kinds of transfer: Add takes a copy, while Insert and
// SetItems take over the object passed. Currency keeps amounts as whole ten-thousandths, so they
// can be compared exactly.
TEST(Modelo, NewTitleDefaults) {
  TbkTitulo t;
  EXPECT_EQ(t.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
  EXPECT_EQ(t.EspecieDocumento, edRecibo);
  EXPECT_EQ(t.AceiteDocumento, adNao);
  EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
  EXPECT_EQ(t.CobrancaRegistrada, 1);
  EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
  EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
  EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
  EXPECT_EQ(t.ImprimeFichaRegistro, tNao);
  EXPECT_EQ(t.Sacado.TipoInscricao, tiPessoaFisica);
  EXPECT_EQ(t.Instrucoes.Count(), 0);
  // The numbers of the last enumerators are fixed here, so an insertion that shifts the
  // enumeration is noticed.
  EXPECT_EQ(static_cast<int>(toRetornoOutrasOcorrencias), 70);
  EXPECT_EQ(static_cast<int>(edWarrant), 30);
  TbkCobranca c;
  EXPECT_EQ(c.LayoutArquivo, laCNAB400);
  EXPECT_EQ(c.TipoMovimento, tmRetorno);
  EXPECT_EQ(c.Titulos.Count(), 0);
}

// The code keeps its last three digits, padded with zeros: 12341 becomes 341 and 1 becomes 001. A
// code of zeros counts as no bank and leaves code and digit empty. The digit is modulo 11 of the
// stored code, 7 for 341.
TEST(Modelo, BankCodeIsNormalised) {
  struct {
    const char* escrito;
    const char* guardado;
    const char* digito;
  } casos[] = {
      {"1", "001", "9"}, {"0341", "341", "7"}, {"", "", ""}, {"000", "", ""}, {"12341", "341", "7"},
  };
  for (const auto& c : casos) {
    TbkBanco b;
    b.SetCodigo(c.escrito);
    EXPECT_EQ(b.Codigo(), c.guardado) << c.escrito;
    EXPECT_EQ(b.Digito(), c.digito) << c.escrito;
  }
}

// State and postal code keep their first characters, unlike the bank code, which keeps its last.
TEST(Modelo, StateAndPostalCodeAreCut) {
  TbkEndereco e;
  e.SetEstado("SPX");
  e.SetCEP("01310-100");
  EXPECT_EQ(e.Estado(), "SP");
  // The code is its digits: the hyphen goes, not the last digit.
  EXPECT_EQ(e.CEP(), "01310100");
  e.SetCEP("123456789");
  EXPECT_EQ(e.CEP(), "12345678");
}

TEST(Modelo, AssignCopiesWhatItShouldAndNothingMore) {
  auto origem = NovoTitulo("341");
  origem->ChaveASBACE = "chave";
  origem->DataJuliana = "1234";
  origem->Instrucoes.Add("Não receber após o vencimento");
  origem->Sacado.Nome = "Frigorífico Teste";
  origem->Sacado.Endereco.SetEstado("MS");
  origem->Cedente.IdentificacaoEmpresa = "ident";
  origem->Cedente.CodigoEmpresaBanco = "emp";
  origem->Cedente.ContaBancaria.BancoCorrespondente = "422";
  origem->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
  origem->ValorOutrosCreditos = 7.5;
  origem->DataBaixa = 45000;

  // The destination gets values of its own in two fields, so that a field Assign skips can be told
  // from one it blanks. The source leaves CIP unset, and "cip" must still be there afterwards.
  TbkTitulo destino;
  destino.ChaveASBACE = "minha";
  destino.Cedente.ContaBancaria.CIP = "cip";
  destino.Assign(*origem);

  EXPECT_EQ(destino.ChaveASBACE, "minha");
  EXPECT_EQ(destino.DataJuliana, "");
  EXPECT_EQ(destino.NossoNumero, "12345678");
  EXPECT_EQ(destino.Cedente.ContaBancaria.Banco.Codigo(), "341");
  EXPECT_EQ(destino.Cedente.CodigoCedente, "7654321");
  // The fields skipped here, such as CodigoEmpresaBanco and BancoCorrespondente, have to be set
  // again on a copy that needs them.
  EXPECT_EQ(destino.Cedente.CodigoEmpresaBanco, "");
  EXPECT_EQ(destino.Cedente.IdentificacaoEmpresa, "");
  EXPECT_EQ(destino.Cedente.ContaBancaria.BancoCorrespondente, "");
  EXPECT_EQ(destino.Cedente.ContaBancaria.ImprimirDigitoBoleto, 0);
  EXPECT_EQ(destino.Cedente.ContaBancaria.CIP, "cip");
  EXPECT_EQ(destino.Cedente.ContaBancaria.NumeroConta, "6789012");
  EXPECT_EQ(destino.Sacado.Nome, "Frigorífico Teste");
  EXPECT_EQ(destino.Sacado.Endereco.Estado(), "MS");
  ASSERT_EQ(destino.Instrucoes.Count(), 1);
  EXPECT_EQ(destino.Instrucoes[0], "Não receber após o vencimento");
  EXPECT_EQ(destino.ValorOutrosCreditos, Currency(7.5));
  EXPECT_EQ(destino.DataBaixa, 45000);
  EXPECT_EQ(destino.DataVencimento, origem->DataVencimento);
  // 123.45 held in ten-thousandths.
  EXPECT_EQ(destino.ValorDocumento.Raw(), 1234500);
  // Same inputs, same slip.
  EXPECT_EQ(destino.CodigoBarra()->Codigo, origem->CodigoBarra()->Codigo);
}

// Add stores a copy, so later changes to the caller's title do not reach the list, and it returns
// the new index.
TEST(Modelo, TitleListOwnsCopiesAndItsItems) {
  TbkTituloList lista;
  auto t = NovoTitulo("341");
  EXPECT_EQ(lista.Add(*t), 0);
  t->NossoNumero = "999";
  EXPECT_EQ(lista.Items(0).NossoNumero, "12345678");
  EXPECT_NE(&lista.Items(0), t.get());

  TbkTitulo fora;
  EXPECT_EQ(lista.Remove(&fora), -1);
  EXPECT_EQ(lista.Count(), 1);

  auto proprio = std::make_unique<TbkTitulo>();
  // The raw pointer is kept because the move empties the unique_ptr. Insert puts this very object
  // in the list, so IndexOf finds it by address. Remove returns its former index and destroys it,
  // after which p must not be dereferenced.
  TbkTitulo* p = proprio.get();
  lista.Insert(0, std::move(proprio));
  EXPECT_EQ(lista.IndexOf(p), 0);
  EXPECT_EQ(lista.Remove(p), 0);
  EXPECT_EQ(lista.Count(), 1);

  // SetItems replaces the title at that index, and the old one goes with its number.
  lista.SetItems(0, std::make_unique<TbkTitulo>());
  EXPECT_EQ(lista.Items(0).NossoNumero, "");
  try {
    lista.Items(3);
    FAIL();
  } catch (const core::EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
}

class TituloDerivado : public TbkTitulo {};

TEST(Modelo, FindInstanceOfExactOrDerived) {
  TbkTituloList lista;
  lista.Add(TbkTitulo());
  // Insert keeps the object itself, so its derived type is still there to be found; the element
  // added before it is a plain TbkTitulo.
  lista.Insert(1, std::make_unique<TituloDerivado>());
  EXPECT_EQ(lista.FindInstanceOf<TbkTitulo>(true, 0), 0);
  // The first argument asks for the exact type, the second is the index where the search starts.
  // From 1 on there is only the derived title, which matches TbkTitulo only when the flag is
  // false.
  EXPECT_EQ(lista.FindInstanceOf<TbkTitulo>(true, 1), -1);
  EXPECT_EQ(lista.FindInstanceOf<TbkTitulo>(false, 1), 1);
  EXPECT_EQ(lista.FindInstanceOf<TituloDerivado>(true, 0), 1);
  // A start beyond the end is not an error, just not found.
  EXPECT_EQ(lista.FindInstanceOf<TbkTitulo>(false, 5), -1);
}

TEST(Modelo, CurrencyRoundsToFourDecimals) {
  EXPECT_EQ(Currency(123.45).Raw(), 1234500);
  // -12345.6 ten-thousandths goes to the nearest whole number, -12346.
  EXPECT_EQ(Currency(-1.23456).Raw(), -12346);
  // Ties go to the even cent for negative amounts too: -123.5 gives -124, and -122.5 gives -122.
  EXPECT_EQ(Currency::FromRaw(-12350).Centavos(), -124);
  EXPECT_EQ(Currency::FromRaw(-12250).Centavos(), -122);
}

}  // namespace
}  // namespace nf::boletos

namespace nf::boletos {
namespace {

TEST(Modelo, ModuloHsbcAddsThreeNumbers) {
  TbkTitulo t;
  // Numbers are read and written with a decimal comma, and the sum has no padding zeros.
  EXPECT_EQ(t.ModuloHsbc("1,5", "2", "0,25"), "3,75");
  EXPECT_EQ(testkit::Raised<core::EConvertError>([&] { t.ModuloHsbc("1,5", "x", "0"); }),
            "'x' is not a valid floating point value");
}

}  // namespace
}  // namespace nf::boletos
