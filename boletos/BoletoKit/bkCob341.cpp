// Itaú CNAB400 remittance and return (banks 341 and 653). Positions are
// those of the bank's CNAB400 collection manual.
#include <utility>

#include "boletos/BoletoKit/bkArquivoCNAB.h"
#include "boletos/BoletoKit/bkDigitos.h"
#include "boletos/BoletoKit/bkLeiautesCNAB.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"

namespace nf::boletos {

namespace cnab {

namespace {
using F = TFormato;

// Positions are 1-based and inclusive, and the entries join without gaps from 1 to 400. The names
// are the keys GerarRemessaItau uses to supply values, so a rename here must be repeated there.
// Constant, zero and blank entries get no value from it. sequencial is fixed at 000001 because the
// header is always the first line, which is why the titles start at 2.
constexpr TCampo kHeader[] = {
    {.campo = "identificacao", .inicio = 1, .fim = 11, .formato = F::Constante, .constante = "01REMESSA01"},
    {.campo = "servico", .inicio = 12, .fim = 26, .formato = F::Constante, .constante = "COBRANCA"},
    {.campo = "agencia", .inicio = 27, .fim = 30, .formato = F::Numero},
    {.campo = "zeros", .inicio = 31, .fim = 32, .formato = F::Zeros},
    {.campo = "conta", .inicio = 33, .fim = 37, .formato = F::Numero},
    {.campo = "dac", .inicio = 38, .fim = 38, .formato = F::Texto},
    {.campo = "brancos_1", .inicio = 39, .fim = 46, .formato = F::Brancos},
    {.campo = "nome_empresa", .inicio = 47, .fim = 76, .formato = F::Texto},
    {.campo = "codigo_banco", .inicio = 77, .fim = 79, .formato = F::Numero},
    {.campo = "nome_banco", .inicio = 80, .fim = 94, .formato = F::Texto},
    {.campo = "data_geracao", .inicio = 95, .fim = 100, .formato = F::DDMMAA},
    {.campo = "brancos_2", .inicio = 101, .fim = 394, .formato = F::Brancos},
    {.campo = "sequencial", .inicio = 395, .fim = 400, .formato = F::Constante, .constante = "000001"},
};

// One line per title, again covering 1 to 400 without gaps, so widening one field means moving
// every field after it. Each entry that is not constant, zeros or blanks has a matching call under
// the same name in GerarRemessaItau; a new entry of that kind needs its own call there.
constexpr TCampo kDetalhe[] = {
    {.campo = "tipo_registro", .inicio = 1, .fim = 1, .formato = F::Constante, .constante = "1"},
    {.campo = "codigo_inscricao", .inicio = 2, .fim = 3, .formato = F::Numero},
    {.campo = "numero_inscricao", .inicio = 4, .fim = 17, .formato = F::Numero, .pontuado = true},
    {.campo = "agencia", .inicio = 18, .fim = 21, .formato = F::Numero},
    {.campo = "zeros_1", .inicio = 22, .fim = 23, .formato = F::Zeros},
    {.campo = "conta", .inicio = 24, .fim = 28, .formato = F::Numero},
    {.campo = "dac", .inicio = 29, .fim = 29, .formato = F::Texto},
    {.campo = "brancos_1", .inicio = 30, .fim = 37, .formato = F::Brancos},
    {.campo = "uso_empresa", .inicio = 38, .fim = 62, .formato = F::Texto},
    {.campo = "nosso_numero", .inicio = 63, .fim = 70, .formato = F::Numero},
    {.campo = "quantidade_moeda", .inicio = 71, .fim = 83, .formato = F::Zeros},
    {.campo = "carteira", .inicio = 84, .fim = 86, .formato = F::Numero},
    {.campo = "uso_banco", .inicio = 87, .fim = 107, .formato = F::Brancos},
    {.campo = "codigo_carteira", .inicio = 108, .fim = 108, .formato = F::Constante, .constante = "I"},
    {.campo = "ocorrencia", .inicio = 109, .fim = 110, .formato = F::Numero},
    {.campo = "numero_documento", .inicio = 111, .fim = 120, .formato = F::Texto},
    {.campo = "vencimento", .inicio = 121, .fim = 126, .formato = F::DDMMAA},
    {.campo = "valor_titulo", .inicio = 127, .fim = 139, .formato = F::Valor},
    {.campo = "codigo_banco", .inicio = 140, .fim = 142, .formato = F::Numero},
    {.campo = "agencia_cobradora", .inicio = 143, .fim = 147, .formato = F::Zeros},
    {.campo = "especie", .inicio = 148, .fim = 149, .formato = F::Numero},
    {.campo = "aceite", .inicio = 150, .fim = 150, .formato = F::Texto},
    {.campo = "data_emissao", .inicio = 151, .fim = 156, .formato = F::DDMMAA},
    {.campo = "instrucoes", .inicio = 157, .fim = 160, .formato = F::Brancos},
    {.campo = "juros_dia", .inicio = 161, .fim = 173, .formato = F::Valor},
    {.campo = "desconto_ate", .inicio = 174, .fim = 179, .formato = F::DDMMAA},
    {.campo = "valor_desconto", .inicio = 180, .fim = 192, .formato = F::Valor},
    {.campo = "valor_iof", .inicio = 193, .fim = 205, .formato = F::Valor},
    {.campo = "abatimento", .inicio = 206, .fim = 218, .formato = F::Valor},
    {.campo = "codigo_inscricao_sacado", .inicio = 219, .fim = 220, .formato = F::Numero},
    {.campo = "numero_inscricao_sacado", .inicio = 221, .fim = 234, .formato = F::Numero, .pontuado = true},
    {.campo = "nome_sacado", .inicio = 235, .fim = 264, .formato = F::Texto},
    {.campo = "brancos_2", .inicio = 265, .fim = 274, .formato = F::Brancos},
    {.campo = "logradouro", .inicio = 275, .fim = 314, .formato = F::Texto},
    {.campo = "bairro", .inicio = 315, .fim = 326, .formato = F::Texto},
    {.campo = "cep", .inicio = 327, .fim = 334, .formato = F::NumeroDireita, .pontuado = true},
    {.campo = "cidade", .inicio = 335, .fim = 349, .formato = F::Texto},
    {.campo = "estado", .inicio = 350, .fim = 351, .formato = F::TextoDireita},
    {.campo = "brancos_3", .inicio = 352, .fim = 394, .formato = F::Brancos},
    {.campo = "sequencial", .inicio = 395, .fim = 400, .formato = F::Numero},
};

// Only the sequence number varies, and it continues the count of the detail lines.
constexpr TCampo kTrailer[] = {
    {.campo = "tipo_registro", .inicio = 1, .fim = 1, .formato = F::Constante, .constante = "9"},
    {.campo = "brancos", .inicio = 2, .fim = 394, .formato = F::Brancos},
    {.campo = "sequencial", .inicio = 395, .fim = 400, .formato = F::Numero},
};

// Unlike the remittance tables, this one lists just the fields that are read and leaves gaps, such
// as 20 to 46. identificacao spans 19 characters, exactly the length of the text LerRetornoItau
// compares it with.
constexpr TCampo kRetornoHeader[] = {
    {.campo = "identificacao", .inicio = 1, .fim = 19},
    {.campo = "nome_empresa", .inicio = 47, .fim = 76},
    {.campo = "codigo_banco", .inicio = 77, .fim = 79},
    {.campo = "data_geracao", .inicio = 95, .fim = 100, .formato = F::DDMMAA},
    {.campo = "numero_arquivo", .inicio = 109, .fim = 113, .formato = F::Numero},
};

// Sparse as well. Positions must not be copied from the remittance detail: uso_empresa and
// nosso_numero sit in the same columns in both, but carteira is at 84 to 86 when sent and at 83 to
// 85 when read, and the money fields move too.
constexpr TCampo kRetornoDetalhe[] = {
    {.campo = "tipo_registro", .inicio = 1, .fim = 1},
    {.campo = "codigo_inscricao", .inicio = 2, .fim = 3},
    {.campo = "numero_inscricao", .inicio = 4, .fim = 17},
    {.campo = "agencia", .inicio = 18, .fim = 21},
    {.campo = "conta", .inicio = 24, .fim = 28},
    {.campo = "dac", .inicio = 29, .fim = 29},
    {.campo = "uso_empresa", .inicio = 38, .fim = 62},
    {.campo = "nosso_numero", .inicio = 63, .fim = 70},
    {.campo = "carteira", .inicio = 83, .fim = 85},
    {.campo = "ocorrencia", .inicio = 109, .fim = 110, .formato = F::Numero},
    {.campo = "valor_titulo", .inicio = 153, .fim = 165, .formato = F::Valor},
    {.campo = "especie", .inicio = 174, .fim = 175},
    {.campo = "tarifa_cobranca", .inicio = 176, .fim = 188, .formato = F::Valor},
    {.campo = "valor_iof", .inicio = 215, .fim = 227, .formato = F::Valor},
    {.campo = "valor_abatimento", .inicio = 228, .fim = 240, .formato = F::Valor},
    {.campo = "valor_desconto", .inicio = 241, .fim = 253, .formato = F::Valor},
    {.campo = "juros_mora", .inicio = 267, .fim = 279, .formato = F::Valor},
    {.campo = "outros_creditos", .inicio = 280, .fim = 292, .formato = F::Valor},
    {.campo = "data_credito", .inicio = 296, .fim = 301, .formato = F::DDMMAA},
    {.campo = "nome_sacado", .inicio = 325, .fim = 354},
};

}  // namespace

// The 400 is the length of the whole line, not the end of the last field: the return tables stop
// at 113 and 354 and still use it.
const TLeiaute kItauRemessaHeader{"header", 400, kHeader};
const TLeiaute kItauRemessaDetalhe{"detalhe", 400, kDetalhe};
const TLeiaute kItauRemessaTrailer{"trailer", 400, kTrailer};
const TLeiaute kItauRetornoHeader{"header", 400, kRetornoHeader};
const TLeiaute kItauRetornoDetalhe{"detalhe", 400, kRetornoDetalhe};

}  // namespace cnab

namespace {

using cnab::TRegistro;
using cnab::TValores;

// These numbers hold for sending only. The return has its own table and gives the same numbers
// other meanings: 6 asks for a new due date here but reports a settled title there, and 9 is a
// protest request here but a write-off there.
constexpr cnab::TCodigoOcorrencia kOcorrenciasRemessa[] = {
    {toRemessaRegistrar, 1},
    {toRemessaBaixar, 2},
    {toRemessaConcederAbatimento, 4},
    {toRemessaCancelarAbatimento, 5},
    {toRemessaAlterarVencimento, 6},
    {toRemessaAlterarNumeroControle, 8},
    {toRemessaProtestar, 9},
    {toRemessaCancelarInstrucaoProtesto, 18},
    {toRemessaDispensarJuros, 47},
};

// Several kinds may share a code, so the mapping cannot be fully undone. A
// edDuplicataMercantialIndicacao goes out as 1 and comes back through kEspeciesRetorno as
// edDuplicataMercantil.
constexpr cnab::TCodigoEspecie kEspeciesRemessa[] = {
    {edDuplicataMercantil, 1},  {edDuplicataMercantialIndicacao, 1},
    {edNotaPromissoria, 2},     {edNotaPromissoriaRural, 2},
    {edNotaSeguro, 3},          {edMensalidadeEscolar, 4},
    {edRecibo, 5},              {edContrato, 6},
    {edCosseguros, 7},          {edDuplicataServico, 8},
    {edDuplicataServicoIndicacao, 8},
    {edLetraCambio, 9},         {edNotaDebito, 13},
};

// Codes read back; 33 to 35 are the costs of protest, of its suspension and
// of the registry office, as the bank's manual has them.
constexpr cnab::TFaixaOcorrencia kOcorrenciasRetorno[] = {
    {2, 2, toRetornoRegistroConfirmado},
    {3, 3, toRetornoRegistroRecusado},
    {6, 6, toRetornoLiquidado},
    {8, 8, toRetornoLiquidado},
    {9, 9, toRetornoBaixado},
    {11, 11, toRetornoTituloEmSer},
    {12, 12, toRetornoAbatimentoConcedido},
    {13, 13, toRetornoAbatimentoCancelado},
    {14, 14, toRetornoVencimentoAlterado},
    {16, 17, toRetornoComandoRecusado},
    {19, 19, toRetornoRecebimentoInstrucaoProtestar},
    {20, 20, toRetornoRecebimentoInstrucaoSustarProtesto},
    {23, 23, toRetornoEncaminhadoACartorio},
    {26, 30, toRetornoDebitoTarifas},
    {32, 32, toRetornoProtestado},
    {33, 33, toRetornoDespesasProtesto},
    {34, 34, toRetornoDespesasSustacaoProtesto},
    {35, 35, toRetornoCustasCartorioDistribuidor},
    {36, 44, toRetornoDebitoTarifas},
    {45, 45, toRetornoDespesasProtesto},
    {46, 46, toRetornoDespesasSustacaoProtesto},
    {48, 48, toRetornoDebitoTarifas},
    {51, 56, toRetornoDebitoTarifas},
};

// Reverse of kEspeciesRemessa with one kind per code; where the remittance merges two kinds, the
// plain one is chosen. A code added to one table usually belongs in the other too.
constexpr std::pair<int, TEspecieDocumento> kEspeciesRetorno[] = {
    {1, edDuplicataMercantil}, {2, edNotaPromissoria}, {3, edNotaSeguro},      {4, edMensalidadeEscolar},
    {5, edRecibo},             {6, edContrato},        {7, edCosseguros},      {8, edDuplicataServico},
    {9, edLetraCambio},        {13, edNotaDebito},
};

// Turns the especie text of a return line into a kind. "08" gives edDuplicataServico, while 10,
// which is not in the table, gives edOutros.
TEspecieDocumento EspecieLida(const std::string& texto) {
  // Tested before the conversion, so a line that leaves the kind blank yields edOutros and no
  // blank text reaches StrToInt.
  if (core::Trim(texto).empty()) return edOutros;
  int codigo = core::StrToInt(texto);
  for (const auto& [c, e] : kEspeciesRetorno)
    if (c == codigo) return e;
  return edOutros;
}

}  // namespace

// Fills remessa with a header, one detail per title and a trailer, in that order. It expects at
// least one title, since the header is built from the first. Problems are reported by exception,
// and lines already added stay in remessa, so the list is usable only after a normal return.
bool GerarRemessaItau(const TBancoArquivo& banco, TbkCobranca& cobranca, core::TStringList& remessa) {
  remessa.Clear();
  // The file header has room for a single account and company name, and they come from the first
  // title. Each detail line still writes the account of its own title.
  const TbkTitulo& primeiro = cobranca.Titulos.Items(0);
  const TbkContaBancaria& contaArquivo = primeiro.Cedente.ContaBancaria;
  remessa.Add(cnab::Escrever(cnab::kItauRemessaHeader,
                             TValores()
                                 .Texto("agencia", contaArquivo.CodigoAgencia)
                                 .Texto("conta", contaArquivo.NumeroConta)
                                 .Texto("dac", contaArquivo.DigitoConta)
                                 .Texto("nome_empresa", primeiro.Cedente.Nome)
                                 .Texto("codigo_banco", primeiro.CodigoBancoRegra())
                                 .Texto("nome_banco", std::string(banco.nome))
                                 .Data("data_geracao", cobranca.DataArquivo)));
  for (int i = 0; i < cobranca.Titulos.Count(); ++i) {
    const TbkTitulo& t = cobranca.Titulos.Items(i);
    const TbkContaBancaria& conta = t.Cedente.ContaBancaria;
    // Checked for each title, since the list may mix banks while the file belongs to one. The
    // first title is checked here too, after its header has been added.
    if (t.CodigoBancoRegra() != banco.codigo)
      throw core::Exception(cnab::Preencher("Titulo não pertence ao banco %s - %s", {banco.codigo, banco.nome}));
    const TbkEndereco& e = t.Sacado.Endereco;
    // Built anew for each title so that no value carries over from the previous line. It is a
    // named variable because desconto_ate is added conditionally after the chain.
    TValores v;
    v.Texto("codigo_inscricao", cnab::Inscricao400(t.Cedente.TipoInscricao))
        .Texto("numero_inscricao", t.Cedente.NumeroCPFCGC)
        .Texto("agencia", conta.CodigoAgencia)
        .Texto("conta", conta.NumeroConta)
        .Texto("dac", conta.DigitoConta)
        .Texto("uso_empresa", t.SeuNumero)
        .Texto("nosso_numero", t.NossoNumero)
        .Texto("carteira", t.Carteira)
        .Numero("ocorrencia", cnab::CodigoOcorrencia(kOcorrenciasRemessa, t))
        .Texto("numero_documento", t.NumeroDocumento)
        .Data("vencimento", t.DataVencimento)
        .Dinheiro("valor_titulo", t.ValorDocumento)
        .Texto("codigo_banco", t.CodigoBancoRegra())
        .Numero("especie", cnab::CodigoEspecie(kEspeciesRemessa, t.EspecieDocumento))
        .Texto("aceite", t.AceiteDocumento == adSim ? "A" : "N")
        .Data("data_emissao", t.DataDocumento)
        .Dinheiro("juros_dia", t.ValorMoraJuros)
        .Dinheiro("valor_desconto", t.ValorDesconto)
        .Dinheiro("valor_iof", t.ValorIOF)
        .Dinheiro("abatimento", t.ValorAbatimento)
        .Texto("codigo_inscricao_sacado", cnab::Inscricao400(t.Sacado.TipoInscricao))
        .Texto("numero_inscricao_sacado", t.Sacado.NumeroCPFCGC)
        .Texto("nome_sacado", t.Sacado.Nome)
        .Texto("logradouro", cnab::Logradouro(e))
        .Texto("bairro", e.Bairro)
        .Texto("cep", e.CEP())
        .Texto("cidade", e.Cidade)
        .Texto("estado", e.Estado())
        .Numero("sequencial", i + 2);
    // A DataDesconto of 0 means there is no discount date, so the field is zeroed instead of being
    // written as a date.
    if (t.DataDesconto == 0) v.Zerado("desconto_ate");
    else v.Data("desconto_ate", t.DataDesconto);
    // Must follow the desconto_ate step, since the line is written from whatever v holds at this
    // point.
    remessa.Add(cnab::Escrever(cnab::kItauRemessaDetalhe, v));
  }
  // The trailer is numbered after the header and all titles. With three titles the details are 2,
  // 3 and 4, and the trailer is 3 + 2 = 5.
  remessa.Add(cnab::Escrever(cnab::kItauRemessaTrailer,
                             TValores().Numero("sequencial", cobranca.Titulos.Count() + 2)));
  return true;
}

// Validates the header, then adds one title per detail line. The old titles are dropped first, so
// a file refused by the header checks leaves the list empty, while DataArquivo and NumeroArquivo
// change only once those checks have passed.
bool LerRetornoItau(const TBancoArquivo& banco, TbkCobranca& cobranca, cnab::TLinhasRetorno& retorno) {
  cobranca.Titulos.Clear();
  // Moves to the first line, so it must come before Linha is used for the header; a false result
  // here means there is no line at all.
  if (!retorno.Proxima()) throw core::Exception("O retorno está vazio. Não há dados para processar");
  TRegistro header(cnab::kItauRetornoHeader, retorno.Linha(), retorno.Numero());
  // The whole 19-character text has to match. A remittance file, which starts with 01REMESSA01, is
  // refused here, before the bank is looked at.
  if (header.Texto("identificacao") != "02RETORNO01COBRANCA")
    throw core::Exception(cobranca.NomeArquivo + " não é um arquivo de retorno de cobrança");
  // The layout serves more than one bank, so the code in the file must equal that of the banco
  // passed in: a 653 file read as 341 is refused.
  if (header.Texto("codigo_banco") != banco.codigo)
    throw core::Exception(
        cnab::Preencher("Este não é um retorno de cobrança do banco %s - %s", {banco.codigo, banco.nome}));
  // Kept for the titles, because the detail layout has no company name.
  const std::string empresa = header.Aparado("nome_empresa");
  cobranca.DataArquivo = header.Data("data_geracao");
  cobranca.NumeroArquivo = header.Inteiro("numero_arquivo");

  // Both lambdas capture by reference, so they rely on running before this function returns. The
  // result of SemMeioLido is the result of the whole reading.
  return cnab::SemMeioLido(cobranca, [&] {
    cnab::PercorreDetalhes400(retorno, [&] {
      // Works on the line retorno currently stands at. Advancing is left to PercorreDetalhes400;
      // calling Proxima in this body would skip a line.
      TRegistro r(cnab::kItauRetornoDetalhe, retorno.Linha(), retorno.Numero());
      // A new title for each line, so fields the return does not carry, such as the due date, keep
      // their initial state. ced and conta are references into t, and filling them fills the
      // title.
      TbkTitulo t;
      TbkCedente& ced = t.Cedente;
      TbkContaBancaria& conta = ced.ContaBancaria;
      conta.Banco.SetCodigo(banco.codigo);
      ced.Nome = empresa;
      // The return layout has the payer's name but no registration type or number, hence the fixed
      // value.
      t.Sacado.TipoInscricao = tiOutro;
      ced.TipoInscricao = cnab::InscricaoLida400(r.Texto("codigo_inscricao"));
      ced.NumeroCPFCGC = r.Texto("numero_inscricao");
      conta.CodigoAgencia = r.Texto("agencia");
      // The account number also serves as the assignor code, and on the next line its check digit
      // serves as that code's digit. Both pairs must stay equal.
      conta.NumeroConta = ced.CodigoCedente = r.Texto("conta");
      conta.DigitoConta = ced.DigitoCodigoCedente = r.Texto("dac");
      // Same columns, 38 to 62, in which the remittance wrote SeuNumero, so the company's own
      // reference comes back and can be used to find the title.
      t.SeuNumero = r.Texto("uso_empresa");
      t.NossoNumero = r.Texto("nosso_numero");
      t.Carteira = r.Texto("carteira");
      // Looked up by range: 28 falls in 26 to 30 and becomes toRetornoDebitoTarifas. The ranges do
      // not overlap, so their order in the table does not affect the result.
      t.TipoOcorrencia = cnab::OcorrenciaLida(kOcorrenciasRetorno, r.Inteiro("ocorrencia"));
      t.ValorDocumento = r.Valor("valor_titulo");
      t.EspecieDocumento = EspecieLida(r.Texto("especie"));
      t.ValorDespesaCobranca = r.Valor("tarifa_cobranca");
      t.ValorIOF = r.Valor("valor_iof");
      t.ValorAbatimento = r.Valor("valor_abatimento");
      t.ValorDesconto = r.Valor("valor_desconto");
      // The same member is sent as juros_dia at 161 to 173 in the remittance, but is read from
      // juros_mora at 267 to 279 here.
      t.ValorMoraJuros = r.Valor("juros_mora");
      t.ValorOutrosCreditos = r.Valor("outros_creditos", true);
      t.DataCredito = r.Data("data_credito");
      t.Sacado.Nome = r.Texto("nome_sacado");
      // Comes last, once every field of t has been set; an exception while reading a field means
      // this title is not added.
      cobranca.Titulos.Add(t);
    });
  });
}

}  // namespace nf::boletos
