// The fill of the four slip layouts, read from the filled forms: the bank
// box, captions and fields that change with the bank, the instruction lines,
// the section rules and the refusals.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "boletos/BoletoKit/bkBoleto.h"
#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/core/Exceptions.h"
#include "testkit/Raised.h"

namespace nf::boletos {
namespace {

using teste::NovoTitulo;
using teste::RelogioFixo;

// The names, the 14-digit number and "NF-1" set here come back inside the expected captions and
// report titles below, so changing one means changing those strings too.
std::unique_ptr<TbkTitulo> Titulo(const char* banco) {
  auto t = NovoTitulo(banco);
  t->Cedente.Nome = "Frigorífico Almerind Ltda";
  t->Cedente.NumeroCPFCGC = "12345678000190";
  t->Sacado.Nome = "José";
  t->NumeroDocumento = "NF-1";
  return t;
}

// The form belongs to the caller and shows the title as it was at the call. A test that changes
// the title afterwards has to fill again before it reads labels.
ui::Owned<TBoletoForm> Preenchido(TbkTitulo& t) { return LayoutPreenchido(t); }

// Returns a copy of the caption, so it can be used on a form that lives only for one expression,
// as in Texto(*Preenchido(*t), "txtCarteira").
std::string Texto(const TBoletoForm& f, const char* nome) { return f.Label(nome).Caption; }

// The registration flag matters for bank 399: 0 gives SemRegistro and 1 gives Padrao. Bank 341
// with 0 still gets Padrao, so an unregistered title alone does not select the SemRegistro layout.
TEST(LayoutBoleto, ChosenByBank) {
  struct {
    const char* banco;
    int registrada;
    TTipoLayoutBoleto tipo;
  } casos[] = {
      {"399", 0, TTipoLayoutBoleto::SemRegistro}, {"399", 1, TTipoLayoutBoleto::Padrao},
      {"104", 0, TTipoLayoutBoleto::Caixa},       {"021", 1, TTipoLayoutBoleto::Banestes},
      {"341", 0, TTipoLayoutBoleto::Padrao},
  };
  for (const auto& c : casos) {
    auto t = Titulo(c.banco);
    t->CobrancaRegistrada = c.registrada;
    EXPECT_EQ(LayoutDoTitulo(*t), c.tipo) << c.banco;
  }
  // Ties the enum value to the class the factory builds; the loop above checks only the enum.
  EXPECT_EQ(CriarLayout(TTipoLayoutBoleto::SemRegistro)->className(), "TBoletoSemRegistro");
}

TEST(LayoutBoleto, DefaultBankBoxPerBank) {
  RelogioFixo relogio(DataDe(2024, 5, 10));
  // The three 237 rows show what the correspondent bank changes. With none, the code is 237-2 and
  // the payment place names the bank. With 229 the place caption loses its bracketed text, and
  // with 707 the code also becomes 237-4.
  struct {
    const char* banco;
    const char* correspondente;
    const char* codigo;
    const char* local;
    const char* nome;  // bank-name label of the payer's receipt
    const char* logo;  // the one logo left in the payer's receipt ("" none)
  } casos[] = {
      {"341", "", "341-7", "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)", "",
       "imgNomeBancoItau"},
      {"399", "", "399-9", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)", "HSBC",
       "imgNomeBanco"},
      {"237", "", "237-2", "Local de Pagamento (Pagável preferencialmente em qualquer Agência BRADESCO S.A.)",
       "BRADESCO S.A.", ""},
      {"237", "229", "237-2", "Local de Pagamento", "BRADESCO S.A.", ""},
      {"237", "707", "237-4", "Local de Pagamento", "BRADESCO S.A.", ""},
      {"748", "", "748-X", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )", "",
       "imgNomeBancoSicredi"},
      {"094", "", "094-1", "Local de Pagamento (Pagável preferencialmente em qualquer Agência )", "",
       "imgNomeBancoFinaxis"},
      {"329", "", "329-8", "Local de Pagamento", "", "imgNomeBancoQI"},
      {"001", "", "001-9", "Local de Pagamento", "Banco do Brasil SA", ""},
      {"409", "", "409-0", "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.", "UNIBANCO", ""},
      {"356", "", "356-5", "Local de Pagamento (Pagável preferencialmente em qualquer Agência Banco Real ABN AMRO)",
       "Banco Real ABN AMRO", "imgNomeBancoReal"},
  };
  for (const auto& c : casos) {
    auto t = Titulo(c.banco);
    t->Cedente.ContaBancaria.BancoCorrespondente = c.correspondente;
    auto f = Preenchido(*t);
    // Names the row in a failure message. The bank alone would not do, as 237 appears three times:
    // "237/", "237/229" and "237/707".
    const std::string k = std::string(c.banco) + "/" + c.correspondente;
    // The same label exists in more than one section under a numbered name; the bare name and the
    // one ending in 3 must agree.
    for (const char* sfx : {"", "3"}) {
      EXPECT_EQ(Texto(*f, ("txtCodigoBanco" + std::string(sfx)).c_str()), c.codigo) << k;
      EXPECT_EQ(Texto(*f, ("lblLocalPagamento" + std::string(sfx)).c_str()), c.local) << k;
    }
    EXPECT_EQ(Texto(*f, "txtNomeBanco"), c.nome) << k;
    // Joins the names of all logos that still hold a picture. One left over from another bank
    // would lengthen the string and fail the comparison, and an empty result means no logo
    // remains.
    std::string visiveis;
    for (TLogoBanco* l : f->LogosDe(f->QRSubDetail1()))
      if (!l->Vazio()) visiveis += l->Nome;
    EXPECT_EQ(visiveis, c.logo) << k;
  }
}

// Each block builds its own title, so a flag or amount set for one bank cannot leak into the next.
TEST(LayoutBoleto, DefaultFieldsThatChangeWithTheBank) {
  RelogioFixo relogio(DataDe(2024, 5, 10));
  {
    auto t = Titulo("399");
    auto f = Preenchido(*t);
    EXPECT_EQ(Texto(*f, "txtEspecieDocumento3"), "PD");
    EXPECT_EQ(Texto(*f, "txtEspecieMoeda"), "REAL");
    EXPECT_EQ(Texto(*f, "txtAgenciaCodigoCedente3"), "1234/89012-03");
    // The own number 12345678 is padded to ten digits here, with 5 after the hyphen.
    EXPECT_EQ(Texto(*f, "txtCodigoBaixa3"), "0012345678-5");
  }
  {
    // The three amounts are nonzero on purpose: an unregistered 341 title must leave the wallet
    // and the amount fields blank even when the title has values for them.
    auto t = Titulo("341");
    t->CobrancaRegistrada = 0;
    t->DescontoAbatimento = 1;
    t->ValorOutrosCreditos = 2;
    t->ValorCobrado = 3;
    auto f = Preenchido(*t);
    for (const char* n : {"txtCarteira3", "txtValorDescontoAbatimento3", "txtValorMoraMultaB3", "txtValorCobrado3",
                          "lblOutrasDeducoes3", "lblOutrosAcrescimos", "txtCarteira2"})
      EXPECT_EQ(Texto(*f, n), "") << n;
  }
  {
    // Wallet 101 of bank 033 is printed as the letters RCR, not as its number.
    auto t = Titulo("033");
    t->Carteira = "101";
    EXPECT_EQ(Texto(*Preenchido(*t), "txtCarteira"), "RCR");
  }
  {
    // The longer bank name goes with a font size of 8, so text and size are checked together.
    auto t = Titulo("004");
    auto f = Preenchido(*t);
    EXPECT_EQ(f->Label("txtNomeBanco3").Font.Size, 8);
    EXPECT_EQ(Texto(*f, "txtNomeBanco3"), "BANCO DO NORDESTE");
  }
  {
    auto t = Titulo("001");
    EXPECT_EQ(Preenchido(*t)->Label("txtLocalPagamento3").Font.Size, 7);
    // Bank 409 prints the payment place as typed, while 341 puts it in capitals. The accented á
    // must become Á too, which a byte-wise ASCII conversion would miss.
    t = Titulo("409");
    t->LocalPagamento = "Pagável em qualquer banco";
    EXPECT_EQ(Texto(*Preenchido(*t), "txtLocalPagamento"), "Pagável em qualquer banco");
    t = Titulo("341");
    t->LocalPagamento = "Pagável em qualquer banco";
    EXPECT_EQ(Texto(*Preenchido(*t), "txtLocalPagamento"), "PAGÁVEL EM QUALQUER BANCO");
  }
  {
    // 329 puts the title's own lines first.
    auto t = Titulo("329");
    // This flag turns on the lines generated from the title's dates and amounts; here the protest
    // date yields "Protestar em 10/09/2024". For bank 104, tested below, the generated lines come
    // before the title's own.
    t->GeraObsevacaoPadraoVariaveis = 1;
    t->DataProtesto = DataDe(2024, 9, 10);
    t->Instrucoes.Add("Própria");
    auto f = Preenchido(*t);
    EXPECT_EQ(f->Memo("txtInstrucoes").Lines.Text(), "Própria\r\nProtestar em 10/09/2024\r\n");
  }
  {
    // The flag is a string, "1" or "0". With "1" the receipt shows the digitable line, and
    // lblReciboPagador takes the place of lblReciboSacado; "0" swaps them back. Only one of the
    // two captions may be visible.
    auto t = Titulo("748");
    t->Cedente.LinhaDigitavelRecibPagador = "1";
    auto f = Preenchido(*t);
    EXPECT_TRUE(f->Label("txtLinhaDigitavel").Visible);
    // Compared with the line computed from the title's own barcode, so the check does not depend
    // on a literal that fixture changes would break.
    EXPECT_EQ(Texto(*f, "txtLinhaDigitavel"), t->CodigoBarra()->LinhaDigitavel());
    EXPECT_EQ(Texto(*f, "lblReciboPagador"), "Recibo Pagador");
    EXPECT_FALSE(f->Label("lblReciboSacado").Visible);
    t->Cedente.LinhaDigitavelRecibPagador = "0";
    f = Preenchido(*t);
    EXPECT_FALSE(f->Label("txtLinhaDigitavel").Visible);
    EXPECT_FALSE(f->Label("lblReciboPagador").Visible);
    EXPECT_TRUE(f->Label("lblReciboSacado").Visible);
  }
}

// Fills one title twice: first with the guarantor, the address, the generated lines and both
// optional sections, then with most of that removed. The second fill shows which labels go blank,
// hide or move.
TEST(LayoutBoleto, CaixaSectionRules) {
  RelogioFixo relogio(DataDe(2024, 8, 15));
  auto t = Titulo("104");
  t->GeraObsevacaoPadraoVariaveis = 1;
  t->ValorAbatimento = 5;
  t->ValorDesconto = 1.5;
  t->ValorMoraJuros = 0.25;
  t->DataMoraJuros = DataDe(2024, 8, 31);
  t->Instrucoes.Add("Linha do título");
  auto& ced = t->Cedente;
  // RazaoSocial differs from Nome so the output shows which one is used: this one goes into the
  // instruction lines, and Nome into the txtNomeCedente labels.
  ced.RazaoSocial = "Fundo Cessionário";
  ced.Endereco.Rua = "Av. Central";
  ced.Endereco.Numero = "10";
  ced.Endereco.SetCEP("78005000");
  ced.Endereco.Bairro = "Centro";
  ced.Endereco.Cidade = "Cuiabá";
  ced.Endereco.SetEstado("MT");
  ced.ContaBancaria.BancoCorrespondente = "320";
  ced.ContaBancaria.BoletoResponsabilidade = "S";
  ced.EnderecoCedente = "Rod. BR-163, km 5";
  // With type tiOutro the document number is printed as typed, "EX-99", without a mask or prefix.
  t->Sacado.TipoInscricao = tiOutro;
  t->Sacado.NumeroCPFCGC = "EX-99";
  t->SacadoAvalista.Nome = "Avalista SA";
  // The type says natural person but the number has 14 digits. The expected text is "CNPJ:
  // 12.345.678/0001-90", so the declared type does not decide the prefix.
  t->SacadoAvalista.TipoInscricao = tiPessoaFisica;
  t->SacadoAvalista.NumeroCPFCGC = "12345678000190";
  // This amount is printed as "2,00" in txtValorMoraMultaB3, while txtValorMoraMulta3, whose name
  // differs by one letter, must stay blank.
  t->ValorOutrosCreditos = 2;
  t->ImprimeComprovanteEntrega = aSim;
  t->ImprimeFichaRegistro = tSim;
  auto f = Preenchido(*t);
  // The order is part of the check: generated lines for abatement, discount and interest, then the
  // title's own line, then the assignment notice with the fund's name, number and address. The
  // postal code appears without a hyphen.
  EXPECT_EQ(f->Memo("txtInstrucoes3").Lines.Text(),
            "Conceder abatimento de R$ 5,00 para pagamento até 30/08/2024\r\n"
            "Conceder desconto de R$ 1,50\r\n"
            "Cobrar juros de R$ 0,25 por dia de atraso para pagamento a partir de 31/08/2024\r\n"
            "Linha do título\r\n"
            "Titulo cedido fiduciariamente, não pagar diretamente a Fundo Cessionário\r\n"
            "Fundo Cessionário CNPJ: 12345678000190\r\n"
            "Av. Central, 10 - 78005000 Centro Cuiabá MT\r\n");
  // The leading space and the double space before the bank name are expected as they stand; the
  // unregistered 399 layout builds its title with different separators.
  EXPECT_EQ(f->Report().Title, " Cobrança - NF-1  Caixa Econ. Federal - Sacado: José");
  EXPECT_EQ(Texto(*f, "lblInstrucoes"), "Instruções (Texto de Responsabilidade do Sacador/Avalista)");
  // This caption ends in a full stop inside the bracket and lblInstrucoes does not, so the two
  // strings cannot be shared.
  EXPECT_EQ(Texto(*f, "lblInstrucoes2"), "Instruções (Texto de Responsabilidade do Sacador/Avalista.)");
  EXPECT_EQ(Texto(*f, "txtSacadoCPFCGC3"), "EX-99");
  EXPECT_EQ(Texto(*f, "txtSacadoAvalistaNome3"), "AVALISTA SA");
  EXPECT_EQ(Texto(*f, "txtSacadoAvalistaCPFCGC"), "CNPJ: 12.345.678/0001-90");
  EXPECT_EQ(Texto(*f, "txtValorMoraMultaB3"), "2,00");
  EXPECT_EQ(Texto(*f, "txtValorMoraMulta3"), "");
  EXPECT_EQ(Texto(*f, "txtValorDescontoAbatimento3"), "");
  EXPECT_EQ(Texto(*f, "txtNomeBanco3"), "");
  EXPECT_EQ(Texto(*f, "txtCodigoBancoEntrega"), "104-0");
  // The own number 12345678 is padded with nine zeros to 17 digits, followed by its check digit 9.
  EXPECT_EQ(Texto(*f, "txtNossoNumeroEntrega"), "00000000012345678-9");
  EXPECT_EQ(Texto(*f, "txtCodigoBaixa"), "00000000012345678-9");
  EXPECT_EQ(Texto(*f, "txtEnderecoCedente3"), "Rod. BR-163, km 5");
  // With an address to print, the name sits at top 63, left 48. Without one it moves to 71 and 8,
  // as the second fill checks.
  EXPECT_EQ(f->Label("txtNomeCedente3").Top, 63);
  EXPECT_EQ(f->Label("txtNomeCedente3").Left, 48);
  EXPECT_TRUE(f->QRBandComprovanteEntrega().Visible);
  EXPECT_TRUE(f->QRFichaRegistro().Visible);
  // The registration sheet's copy is compared with the one in section 3, since both must show the
  // same digitable line.
  EXPECT_EQ(Texto(*f, "txtLinhaDigitavel4"), Texto(*f, "txtLinhaDigitavel3"));

  // No guarantor, no address: the row prints blank and the name moves down.
  t->SacadoAvalista.Nome.clear();
  ced.EnderecoCedente.clear();
  t->GeraObsevacaoPadraoVariaveis = 0;
  ced.ContaBancaria.BancoCorrespondente = "637";
  t->ImprimeFichaRegistro = tNao;
  f = Preenchido(*t);
  EXPECT_FALSE(f->QRFichaRegistro().Visible);
  EXPECT_EQ(Texto(*f, "lblInstrucoes2"), "Instruções");
  EXPECT_EQ(f->Memo("txtInstrucoes").Lines.Text(), "Linha do título\r\n");
  // The caption itself is cleared, not just the value beside it. The guarantor's number is still
  // set on the title, so an empty name is enough to blank the row.
  EXPECT_EQ(Texto(*f, "lblSacadoAvalista3"), "");
  EXPECT_EQ(Texto(*f, "txtSacadoAvalistaCPFCGC3"), "");
  EXPECT_FALSE(f->Label("txtEnderecoCedente").Visible);
  EXPECT_EQ(f->Label("txtNomeCedente").Top, 71);
  EXPECT_EQ(f->Label("txtNomeCedente").Left, 8);
  // Here the name is followed by six spaces and the unformatted number; the delivery receipt's
  // copy carries the name alone.
  EXPECT_EQ(Texto(*f, "txtNomeCedente3"), "FRIGORÍFICO ALMERIND LTDA      CNPJ: 12345678000190");
  EXPECT_EQ(Texto(*f, "txtNomeCedenteEntrega"), "FRIGORÍFICO ALMERIND LTDA");
}

// The sections differ in this layout: the address and the correspondent's name appear in section 2
// but not in section 3, while the key line is the same in all three.
TEST(LayoutBoleto, Bank021KeyLines) {
  RelogioFixo relogio(DataDe(2024, 5, 10));
  auto t = Titulo("021");
  t->Cedente.EnderecoCedente = "Rua X";
  t->Cedente.ContaBancaria.BancoCorrespondente = "707";
  t->Cedente.ContaBancaria.CIP = "865";
  t->ImprimeFichaRegistro = tSim;
  // A key left by another title's barcode is never printed.
  t->ChaveASBACE = "9999999999999999999999999";
  auto f = Preenchido(*t);
  // The expected key has 25 digits. It starts with the own number 12345678 and ends with the bank
  // code 021 and two further digits, 05.
  for (const char* n : {"txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"})
    EXPECT_EQ(Texto(*f, n), "CHAVE ASBACE: 1234567800067890123402105");
  EXPECT_FALSE(f->Label("txtEnderecoCedente3").Visible);
  EXPECT_TRUE(f->Label("txtEnderecoCedente2").Visible);
  EXPECT_EQ(Texto(*f, "txtNomeCedente3"), "FRIGORÍFICO ALMERIND LTDA");
  // The correspondent's name is derived from code 707 and appended after a slash.
  EXPECT_EQ(Texto(*f, "txtNomeCedente2"), "FRIGORÍFICO ALMERIND LTDA / BANCO DAYCOVAL S.A");
  EXPECT_EQ(Texto(*f, "txtCip2"), "865");
  EXPECT_EQ(Texto(*f, "lblLocalPagamento3"),
            "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)");
  // Showing the digitable line on the receipt must leave the key line in section 3 as it was.
  t->Cedente.LinhaDigitavelRecibPagador = "1";
  f = Preenchido(*t);
  EXPECT_EQ(Texto(*f, "txtChaveASBACE3"), "CHAVE ASBACE: 1234567800067890123402105");
}

// Covers bank 399 without registration, whose layout prints fewer fields and writes the own
// number, the assignor code and the report title in its own way.
TEST(LayoutBoleto, UnregisteredHsbc) {
  RelogioFixo relogio(DataDe(2024, 5, 10));
  auto t = Titulo("399");
  t->CobrancaRegistrada = 0;
  // Set to show that the flag has no effect on txtNossoNumero3 here: the own number is still
  // expected as 12345678, without a check digit.
  t->Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
  t->Cedente.ContaBancaria.BancoCorrespondente = "320";
  t->Cedente.RazaoSocial = "Fundo";
  t->Cedente.Endereco.Rua = "Rua do Cedente";
  // The complement holds the postal code, city and state as free text. It becomes the second
  // address line, txtCedenteCEPEstado, unchanged.
  t->Cedente.Endereco.Complemento = "78005-000 Cuiabá MT";
  t->Parcela = "2/5";
  t->Instrucoes.Add("Própria");
  auto f = Preenchido(*t);
  EXPECT_EQ(Texto(*f, "txtNossoNumero3"), "12345678");
  EXPECT_EQ(Texto(*f, "txtAgenciaCodigoCedente"), "7654321");
  EXPECT_EQ(Texto(*f, "txtParcela3"), "2/5");
  for (const char* n : {"txtEspecieDocumento3", "txtAceite3", "txtDataProcessamento3", "txtCodigoBaixa3"})
    EXPECT_EQ(Texto(*f, n), "") << n;
  EXPECT_EQ(Texto(*f, "txtEspecieMoeda3"), "REAL");
  EXPECT_EQ(Texto(*f, "txtNomeBanco3"), "HSBC");
  EXPECT_FALSE(f->Logo("imgNomeBanco03").Vazio());
  EXPECT_TRUE(f->Logo("imgNomeBancoReal3").Vazio());
  EXPECT_EQ(Texto(*f, "txtCedenteRuaNumeroComplementoBairro"), "Rua do Cedente");
  EXPECT_EQ(Texto(*f, "txtCedenteCEPEstado"), "78005-000 Cuiabá MT");
  EXPECT_EQ(Texto(*f, "txtNomeCedente3"), "FRIGORÍFICO ALMERIND LTDA      CNPJ: 12345678000190");
  // The address is joined with fixed separators. With number, postal code, district, city and
  // state empty, only the street, the comma, the hyphen and the spaces remain, so the trailing
  // blanks are expected.
  EXPECT_EQ(f->Memo("txtInstrucoes").Lines.Text(), "Própria\r\nFundo CNPJ: 12345678000190\r\nRua do Cedente,  -    \r\n");
  EXPECT_EQ(f->Report().Title, "Cobrança - NF-1 - HSBC - Sacado: José");
}

// The own number is judged by its value: empty and "0000" both count as missing, and the message
// quotes the text as given. Text that is not a number fails earlier, in the conversion, with a
// different exception type.
TEST(LayoutBoleto, EmptyOrZeroOwnNumberIsRefused) {
  for (const char* nn : {"", "0000"}) {
    auto t = Titulo("341");
    t->NossoNumero = nn;
    EXPECT_EQ(testkit::Raised<core::Exception>([&] { (void)Preenchido(*t); }),
              "Nosso Número em branco ou Inválido (" + std::string(nn) + ")!");
  }
  auto t = Titulo("341");
  t->NossoNumero = "12A";
  EXPECT_EQ(testkit::Raised<core::EConvertError>([&] { (void)Preenchido(*t); }), "'12A' is not a valid floating point value");
  // Creating the title with an unknown bank raises nothing; the refusal comes when the layout is
  // filled. That is why only the fill is inside the lambda.
  t = Titulo("999");
  EXPECT_EQ(testkit::Raised<core::Exception>([&] { (void)Preenchido(*t); }), "O banco 999 não está disponível");
}

}  // namespace
}  // namespace nf::boletos
