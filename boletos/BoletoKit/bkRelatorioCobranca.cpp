// The plain-text report of a collection: one block about the file, one per
// title. Labels are padded so that every value starts in column 20.
#include <array>

#include "boletos/BoletoKit/bkCobranca.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace nf::boletos {

namespace {

using std::string;

// TextoOcorrencia scans these pairs from the top and returns the first match, so the order of the
// rows carries no meaning. A new value of TTipoOcorrencia compiles without a row here; the report
// then prints the fallback text for it.
constexpr std::pair<TTipoOcorrencia, const char*> kTextosOcorrencia[] = {
    {toRemessaRegistrar, "Registrar o título no banco"},
    {toRemessaBaixar, "Baixar o título no banco"},
    {toRemessaDebitarEmConta, "Debitar em conta"},
    {toRemessaConcederAbatimento, "Conceder abatimento"},
    {toRemessaCancelarAbatimento, "Cancelar abatimento"},
    {toRemessaConcederDesconto, "Conceder desconto"},
    {toRemessaCancelarDesconto, "Cancelar desconto"},
    {toRemessaAlterarVencimento, "Alterar vencimento"},
    {toRemessaProtestar, "Protestar o título"},
    {toRemessaCancelarInstrucaoProtesto, "Cancelar instrução de protesto"},
    {toRemessaDispensarJuros, "Dispensar juros"},
    {toRemessaAlterarNomeEnderecoSacado, "Alterar nome e endereço do sacado"},
    {toRemessaOutrasOcorrencias, "Outras ocorrências de remessa"},
    {toRetornoRegistroConfirmado, "Registro do título foi confirmado"},
    {toRetornoRegistroRecusado, "Registro do título foi recusado"},
    {toRetornoComandoRecusado, "Comando recusado"},
    {toRetornoLiquidado, "O título foi liquidado"},
    {toRetornoBaixado, "O título foi baixado"},
    {toRetornoRecebimentoInstrucaoBaixar, "Recebimento de instrução para baixar título"},
    {toRetornoBaixaOuLiquidacaoEstornada, "Baixa / liquidação estornada"},
    {toRetornoTituloEmSer, "Título em ser"},
    {toRetornoRecebimentoInstrucaoConcederAbatimento, "Recebimento de instrução para conceder abatimento"},
    {toRetornoAbatimentoConcedido, "Abatimento concedido"},
    {toRetornoRecebimentoInstrucaoCancelarAbatimento, "Recebimento de instrução para cancelar abatimento"},
    {toRetornoAbatimentoCancelado, "Abatimento cancelado"},
    {toRetornoRecebimentoInstrucaoConcederDesconto, "Recebimento de instrução para conceder desconto"},
    {toRetornoDescontoConcedido, "Desconto concedido"},
    {toRetornoRecebimentoInstrucaoCancelarDesconto, "Recebimento de instrução para cancelar desconto"},
    {toRetornoDescontoCancelado, "Desconto cancelado"},
    {toRetornoRecebimentoInstrucaoAlterarDados, "Recebimento de instrução para alterar dados"},
    {toRetornoDadosAlterados, "Dados alterados"},
    {toRetornoRecebimentoInstrucaoAlterarVencimento, "Recebimento de instrução para alterar vencimento"},
    {toRetornoVencimentoAlterado, "Vencimento alterado"},
    {toRetornoRecebimentoInstrucaoProtestar, "Recebimento de instrução para protestar título"},
    {toRetornoProtestado, "Título protestado"},
    {toRetornoRecebimentoInstrucaoSustarProtesto, "Recebimento de instrução para sustar protesto"},
    {toRetornoProtestoSustado, "Protesto sustado"},
    {toRetornoDebitoEmConta, "Debitado em conta"},
    {toRetornoRecebimentoInstrucaoAlterarNomeSacado, "Recebimento de instrução para alterar nome do sacado"},
    {toRetornoNomeSacadoAlterado, "Nome do sacado alterado"},
    {toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, "Recebimento instrução para alterar endereço do sacado"},
    {toRetornoEnderecoSacadoAlterado, "Endereço do sacado alterado"},
    {toRetornoEncaminhadoACartorio, "Título encaminhado para cartório"},
    {toRetornoRetiradoDeCartorio, "Título retirado do cartório"},
    {toRetornoRecebimentoInstrucaoDispensarJuros, "Recebimento de instrucão para dispensar juros"},
    {toRetornoJurosDispensados, "Juros dispensados"},
    {toRetornoManutencaoTituloVencido, "Manutenção de título vencido"},
    {toRetornoRecebimentoInstrucaoAlterarTipoCobranca, "Recebimento de instrução para alterar tipo de cobrança"},
    {toRetornoTipoCobrancaAlterado, "Tipo de cobrança alterado"},
    {toRetornoDespesasProtesto, "Despesas com protesto"},
    {toRetornoDespesasSustacaoProtesto, "Despesas com sustação de protesto"},
    {toRetornoProtestoOuSustacaoEstornado, "Protesto ou sustação estornado"},
    {toRetornoDebitoTarifas, "Débito de tarifas"},
    {toRetornoOutrasOcorrencias, "Outra ocorrência de retorno"},
};

const char* TextoOcorrencia(TTipoOcorrencia o) {
  for (const auto& [tipo, texto] : kTextosOcorrencia)
    if (tipo == o) return texto;
  return "Outra ocorrência não identificada";
}

string Dinheiro(Currency v) { return core::FormatCurr("#,##0.00", v.ToDouble()); }
string Data(core::TDateTime d) { return core::DateToStr(d); }
// A field of blanks counts as empty. Callers also pass several fields joined together, which asks
// whether at least one of them has text.
bool Preenchido(const string& s) { return !core::Trim(s).empty(); }

// The tax number in the mask its length calls for: up to 11 digits a CPF's,
// more a CNPJ's (a CPF in a 14-place mask would open with a blank group).
string Inscricao(const string& numero) {
  // The length is taken after trimming, so padding does not make a CPF count as a CNPJ: 11 digits
  // fail this test and get the second mask, 14 pass it.
  if (core::Length(core::Trim(numero)) > 11) return FormatarMascara("!##\\.###\\.###\\/####\\-##;0; ", numero);
  return FormatarMascara("!###\\.###\\.###\\-##;0; ", numero);
}

// Appends one to three lines to r for either party of a title. The name line is added even when
// the name is blank; the address and account lines depend on their fields.
void LinhasPessoa(core::TStringList& r, const TbkPessoa& p) {
  // The kind of registration picks the label, but Inscricao picks the mask by the length of the
  // number. The two are independent: a party marked tiPessoaJuridica with an 11-digit number
  // prints under CNPJ in the CPF's mask.
  switch (p.TipoInscricao) {
    case tiPessoaFisica:
      r.Add(" Nome / CPF      : " + p.Nome + " / " + Inscricao(p.NumeroCPFCGC));
      break;
    case tiPessoaJuridica:
      r.Add(" Nome / CNPJ     : " + p.Nome + " / " + Inscricao(p.NumeroCPFCGC));
      break;
    default:
      r.Add(" Nome / Inscrição: " + p.Nome + " / " + p.NumeroCPFCGC);
  }
  const TbkEndereco& e = p.Endereco;
  // One filled part is enough for the line, and the separators are printed regardless: an address
  // with only a city still shows the dashes around its empty parts.
  if (Preenchido(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado() + e.CEP()))
    r.Add(" Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro + " - " +
          e.Cidade + " - " + e.Estado() + " - " + FormatarMascara("#####\\-##;0; ", e.CEP()));
  const TbkContaBancaria& c = p.ContaBancaria;
  // The bank code alone decides; an agency or account number without it is not shown.
  if (Preenchido(c.Banco.Codigo()))
    r.Add(" Banco/Ag./Conta : " + c.Banco.Codigo() + "-" + c.Banco.Digito() + " - " + c.Banco.Nome() + " / " +
          core::Trim(c.CodigoAgencia) + " / " + core::Trim(c.NumeroConta) + "-" + core::Trim(c.DigitoConta));
}

// Appends the block of one title in a fixed order. Optional lines are dropped when their text is
// blank, their date is zero or their amount is not above zero; the occurrence, the document value,
// both parties and the closing rule are printed for every title.
void BlocoTitulo(core::TStringList& r, const TbkTitulo& t) {
  r.Add("");
  r.Add(string("Tipo ocorrência  : ") + TextoOcorrencia(t.TipoOcorrencia));
  if (Preenchido(t.MotivoRejeicaoComando)) r.Add("Motivo rejeição  : " + t.MotivoRejeicaoComando);
  if (Preenchido(t.SeuNumero)) r.Add("Seu número       : " + t.SeuNumero);
  if (Preenchido(t.NossoNumero)) {
    string nosso = "Nosso número     : " + t.NossoNumero;
    // The check digit is asked for only when the cedente's account has this set to 1; with another
    // value the number stands alone.
    if (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) nosso += "-" + t.DigitoNossoNumero();
    r.Add(nosso);
  }
  if (Preenchido(t.Carteira)) r.Add("Carteira         : " + t.Carteira);
  if (Preenchido(t.NumeroDocumento)) r.Add("Número documento : " + t.NumeroDocumento);
  // Zero is the empty date, the value TRegistro::Data gives for a blank or all-zero field of a
  // return file. Without the test it would be formatted as if it were a real day.
  if (t.DataDocumento != 0) r.Add("Data documento   : " + Data(t.DataDocumento));
  if (t.DataVencimento != 0) r.Add("Data vencimento  : " + Data(t.DataVencimento));
  if (t.DataOcorrencia != 0) r.Add("Data ocorrência  : " + Data(t.DataOcorrencia));
  if (t.DataCredito != 0) r.Add("Data crédito     : " + Data(t.DataCredito));
  r.Add("Valor documento  : " + Dinheiro(t.ValorDocumento));
  if (t.ValorDespesaCobranca.Raw() > 0) r.Add("Despesa cobrança : " + Dinheiro(t.ValorDespesaCobranca));
  // Date and amount are tested apart, so either line can appear alone, unlike the discount and
  // interest below, whose dates show only beside an amount.
  if (t.DataAbatimento != 0) r.Add("Abatimento até   : " + Data(t.DataAbatimento));
  if (t.ValorAbatimento.Raw() > 0) r.Add("Valor abatimento : " + Dinheiro(t.ValorAbatimento));
  // The date changes how the amount is labelled: with one, ValorDesconto is a discount per day up
  // to that date; without one, a single sum.
  if (t.ValorDesconto.Raw() > 0) {
    if (t.DataDesconto != 0) {
      r.Add("Desconto até     : " + Data(t.DataDesconto));
      r.Add("Vr. desconto/dia : " + Dinheiro(t.ValorDesconto));
    } else {
      r.Add("Valor desconto   : " + Dinheiro(t.ValorDesconto));
    }
  }
  // Same choice as for the discount. "Juros a partir de" already takes all 17 places before the
  // colon, so a longer label would push its value out of line.
  if (t.ValorMoraJuros.Raw() > 0) {
    if (t.DataMoraJuros != 0) {
      r.Add("Juros a partir de: " + Data(t.DataMoraJuros));
      r.Add("Valor juros/dia  : " + Dinheiro(t.ValorMoraJuros));
    } else {
      r.Add("Valor mora/juros : " + Dinheiro(t.ValorMoraJuros));
    }
  }
  if (t.ValorOutrosCreditos.Raw() > 0) r.Add("Outros acréscimos: " + Dinheiro(t.ValorOutrosCreditos));
  if (t.ValorIOF.Raw() > 0) r.Add("Valor IOF        : " + Dinheiro(t.ValorIOF));
  if (t.DataCredito != 0) {
    // Added on raw integers, ten-thousandths of the currency unit, so no cent is lost to rounding.
    // A document of 100.00 with 2.50 of expenses, 5.00 of discount and 1.20 of interest gives
    // 1000000 - 25000 - 50000 + 12000 = 937000, that is 93.70. ValorOutrasDespesas is subtracted
    // too although it has no line of its own, so the lines above need not add up to this figure.
    int64_t credito = t.ValorDocumento.Raw() - t.ValorDespesaCobranca.Raw() - t.ValorAbatimento.Raw() -
                      t.ValorDesconto.Raw() + t.ValorMoraJuros.Raw() + t.ValorOutrosCreditos.Raw() -
                      t.ValorOutrasDespesas.Raw();
    r.Add("Valor do crédito : " + Dinheiro(Currency::FromRaw(credito)));
  }
  if (t.DataProtesto != 0) r.Add("Protestar em     : " + Data(t.DataProtesto));
  if (t.DataBaixa != 0) r.Add("Baixar em        : " + Data(t.DataBaixa));

  r.Add("CEDENTE");
  LinhasPessoa(r, t.Cedente);
  // Either part is enough, and the hyphen is fixed: code 1234 without a digit prints as "1234-".
  if (Preenchido(t.Cedente.CodigoCedente + t.Cedente.DigitoCodigoCedente))
    r.Add(" Código cedente  : " + core::Trim(t.Cedente.CodigoCedente) + "-" +
          core::Trim(t.Cedente.DigitoCodigoCedente));
  r.Add("SACADO");
  LinhasPessoa(r, t.Sacado);
  string instrucoes;
  // The joined text serves only to find out whether an instruction has content. If one has, the
  // list is printed entry by entry, blank ones included, which keeps its spacing.
  for (const string& l : t.Instrucoes) instrucoes += l;
  if (Preenchido(instrucoes)) {
    r.Add("<INSTRUÇÕES>     :");
    for (const string& l : t.Instrucoes) r.Add(l);
  }
  r.Add("");
  r.Add(string(80, '-'));
}

}  // namespace

// Builds a new list on each call and leaves the collection unchanged: the file block between two
// double rules, then BlocoTitulo for each title in list order. With no titles the report ends
// after the second rule.
core::TStringList TbkCobranca::Relatorio() const {
  core::TStringList r;
  r.Add(string(80, '='));
  r.Add("");
  r.Add("Nome do arquivo  : " + NomeArquivo);
  r.Add("Número do arquivo: " + std::to_string(NumeroArquivo));
  r.Add("Data do arquivo  : " + core::DateTimeToStr(DataArquivo));
  // Values outside the named cases are reported as Outro instead of raising, here and in the
  // switch below.
  switch (LayoutArquivo) {
    case laCNAB240: r.Add("Layout do arquivo: CNAB240"); break;
    case laCNAB400: r.Add("Layout do arquivo: CNAB400"); break;
    default: r.Add("Layout do arquivo: Outro");
  }
  switch (TipoMovimento) {
    case tmRemessa: r.Add("Tipo de movimento: Remessa"); break;
    case tmRetorno: r.Add("Tipo de movimento: Retorno"); break;
    case tmRemessaTeste: r.Add("Tipo de movimento: Remessa - Teste"); break;
    case tmRetornoTeste: r.Add("Tipo de movimento: Retorno - Teste"); break;
    default: r.Add("Tipo de movimento: Outro");
  }
  r.Add("");
  r.Add(string(80, '='));
  for (int i = 0; i < Titulos.Count(); ++i) BlocoTitulo(r, Titulos.Items(i));
  return r;
}

}  // namespace nf::boletos
