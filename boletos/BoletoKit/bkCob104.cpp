// Caixa Econômica Federal (bank 104) collection files: CNAB240 (file
// header, one lot of segments P and Q per title, lot and file trailers) and
// CNAB400 (header, one detail per title, trailer). Positions are those of
// the bank's manuals of the versions the firms' agreements still use.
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

// ------------------------------------------------------------ CNAB240

constexpr TCampo kHeaderArquivo[] = {
    {.campo = "banco", .inicio = 1, .fim = 3, .formato = F::Constante, .constante = "104"},
    {.campo = "lote", .inicio = 4, .fim = 7, .formato = F::Constante, .constante = "0000"},
    {.campo = "tipo_registro", .inicio = 8, .fim = 8, .formato = F::Constante, .constante = "0"},
    {.campo = "brancos_1", .inicio = 9, .fim = 17, .formato = F::Brancos},
    {.campo = "tipo_inscricao", .inicio = 18, .fim = 18, .formato = F::Numero},
    {.campo = "numero_inscricao", .inicio = 19, .fim = 32, .formato = F::Numero, .pontuado = true},
    {.campo = "codigo_cedente", .inicio = 33, .fim = 48, .formato = F::Numero},
    {.campo = "brancos_2", .inicio = 49, .fim = 52, .formato = F::Brancos},
    {.campo = "agencia", .inicio = 53, .fim = 57, .formato = F::Numero},
    {.campo = "digito_agencia", .inicio = 58, .fim = 58, .formato = F::Numero},
    {.campo = "conta", .inicio = 59, .fim = 70, .formato = F::Numero},
    {.campo = "digito_conta", .inicio = 71, .fim = 71, .formato = F::Numero},
    {.campo = "digito_agencia_conta", .inicio = 72, .fim = 72, .formato = F::Numero},
    {.campo = "nome_empresa", .inicio = 73, .fim = 102, .formato = F::Texto},
    {.campo = "nome_banco", .inicio = 103, .fim = 132, .formato = F::Constante, .constante = "CAIXA ECONOMICA FEDERAL"},
    {.campo = "brancos_3", .inicio = 133, .fim = 142, .formato = F::Brancos},
    {.campo = "codigo_remessa", .inicio = 143, .fim = 143, .formato = F::Constante, .constante = "1"},
    {.campo = "data_geracao", .inicio = 144, .fim = 151, .formato = F::DDMMAAAA},
    {.campo = "hora_geracao", .inicio = 152, .fim = 157, .formato = F::HHMMSS},
    {.campo = "numero_arquivo", .inicio = 158, .fim = 163, .formato = F::Numero},
    {.campo = "versao_layout", .inicio = 164, .fim = 166, .formato = F::Constante, .constante = "030"},
    {.campo = "densidade", .inicio = 167, .fim = 171, .formato = F::Zeros},
    {.campo = "brancos_4", .inicio = 172, .fim = 191, .formato = F::Brancos},
    {.campo = "situacao_arquivo", .inicio = 192, .fim = 211, .formato = F::Texto},
    {.campo = "brancos_5", .inicio = 212, .fim = 240, .formato = F::Brancos},
};

// The registration number takes 15 positions here against 14 in the file header, so the fields
// from codigo_cedente to nome_empresa sit one position further right. The lot number is fixed at
// 0001 because GerarRemessa240 writes a single lot, and the segments and the lot trailer repeat
// it.
constexpr TCampo kHeaderLote[] = {
    {.campo = "banco", .inicio = 1, .fim = 3, .formato = F::Constante, .constante = "104"},
    {.campo = "lote", .inicio = 4, .fim = 7, .formato = F::Constante, .constante = "0001"},
    {.campo = "tipo_registro", .inicio = 8, .fim = 8, .formato = F::Constante, .constante = "1"},
    {.campo = "operacao", .inicio = 9, .fim = 9, .formato = F::Constante, .constante = "R"},
    {.campo = "servico", .inicio = 10, .fim = 11, .formato = F::Constante, .constante = "01"},
    {.campo = "zeros", .inicio = 12, .fim = 13, .formato = F::Zeros},
    {.campo = "versao_layout", .inicio = 14, .fim = 16, .formato = F::Constante, .constante = "020"},
    {.campo = "brancos_1", .inicio = 17, .fim = 17, .formato = F::Brancos},
    {.campo = "tipo_inscricao", .inicio = 18, .fim = 18, .formato = F::Numero},
    {.campo = "numero_inscricao", .inicio = 19, .fim = 33, .formato = F::Numero, .pontuado = true},
    {.campo = "codigo_cedente", .inicio = 34, .fim = 49, .formato = F::Numero},
    {.campo = "brancos_2", .inicio = 50, .fim = 53, .formato = F::Brancos},
    {.campo = "agencia", .inicio = 54, .fim = 58, .formato = F::Numero},
    {.campo = "digito_agencia", .inicio = 59, .fim = 59, .formato = F::Numero},
    {.campo = "conta", .inicio = 60, .fim = 71, .formato = F::Numero},
    {.campo = "digito_conta", .inicio = 72, .fim = 72, .formato = F::Numero},
    {.campo = "digito_agencia_conta", .inicio = 73, .fim = 73, .formato = F::Numero},
    {.campo = "nome_empresa", .inicio = 74, .fim = 103, .formato = F::Texto},
    {.campo = "mensagem_1", .inicio = 104, .fim = 143, .formato = F::Brancos},
    {.campo = "mensagem_2", .inicio = 144, .fim = 183, .formato = F::Brancos},
    {.campo = "numero_remessa", .inicio = 184, .fim = 191, .formato = F::Numero},
    {.campo = "data_gravacao", .inicio = 192, .fim = 199, .formato = F::DDMMAAAA},
    {.campo = "data_credito", .inicio = 200, .fim = 207, .formato = F::Brancos},
    {.campo = "brancos_3", .inicio = 208, .fim = 240, .formato = F::Brancos},
};

// Positions are 1-based and include both ends, and the fields cover 1 to 240 without a gap, so
// widening one means moving those after it. The fields that are not constants, zeros or blanks are
// filled by GerarRemessa240 under these same names, so a rename has to be made in both places.
constexpr TCampo kSegmentoP[] = {
    {.campo = "banco", .inicio = 1, .fim = 3, .formato = F::Constante, .constante = "104"},
    {.campo = "lote", .inicio = 4, .fim = 7, .formato = F::Constante, .constante = "0001"},
    {.campo = "tipo_registro", .inicio = 8, .fim = 8, .formato = F::Constante, .constante = "3"},
    {.campo = "sequencial", .inicio = 9, .fim = 13, .formato = F::Numero},
    {.campo = "segmento", .inicio = 14, .fim = 14, .formato = F::Constante, .constante = "P"},
    {.campo = "brancos_1", .inicio = 15, .fim = 15, .formato = F::Brancos},
    {.campo = "ocorrencia", .inicio = 16, .fim = 17, .formato = F::Numero},
    {.campo = "agencia", .inicio = 18, .fim = 22, .formato = F::Numero},
    {.campo = "digito_agencia", .inicio = 23, .fim = 23, .formato = F::Numero},
    {.campo = "conta", .inicio = 24, .fim = 35, .formato = F::Numero},
    {.campo = "digito_conta", .inicio = 36, .fim = 36, .formato = F::Numero},
    {.campo = "digito_agencia_conta", .inicio = 37, .fim = 37, .formato = F::Numero},
    {.campo = "brancos_2", .inicio = 38, .fim = 46, .formato = F::Brancos},
    {.campo = "nosso_numero", .inicio = 47, .fim = 57, .formato = F::Numero},
    {.campo = "carteira", .inicio = 58, .fim = 58, .formato = F::Constante, .constante = "1"},
    {.campo = "forma_cadastramento", .inicio = 59, .fim = 59, .formato = F::Constante, .constante = "1"},
    {.campo = "tipo_documento", .inicio = 60, .fim = 60, .formato = F::Constante, .constante = "1"},
    {.campo = "emissao_distribuicao", .inicio = 61, .fim = 62, .formato = F::Numero},
    {.campo = "seu_numero", .inicio = 63, .fim = 73, .formato = F::Numero},
    {.campo = "brancos_3", .inicio = 74, .fim = 77, .formato = F::Brancos},
    {.campo = "vencimento", .inicio = 78, .fim = 85, .formato = F::DDMMAAAA},
    {.campo = "valor_titulo", .inicio = 86, .fim = 100, .formato = F::Valor},
    {.campo = "agencia_cobradora", .inicio = 101, .fim = 105, .formato = F::Zeros},
    {.campo = "digito_agencia_cobradora", .inicio = 106, .fim = 106, .formato = F::Brancos},
    {.campo = "especie", .inicio = 107, .fim = 108, .formato = F::Numero},
    {.campo = "aceite", .inicio = 109, .fim = 109, .formato = F::Texto},
    {.campo = "data_emissao", .inicio = 110, .fim = 117, .formato = F::DDMMAAAA},
    {.campo = "codigo_juros", .inicio = 118, .fim = 118, .formato = F::Numero},
    {.campo = "data_juros", .inicio = 119, .fim = 126, .formato = F::DDMMAAAA},
    {.campo = "valor_juros", .inicio = 127, .fim = 141, .formato = F::Valor},
    {.campo = "codigo_desconto", .inicio = 142, .fim = 142, .formato = F::Numero},
    {.campo = "data_desconto", .inicio = 143, .fim = 150, .formato = F::DDMMAAAA},
    {.campo = "valor_desconto", .inicio = 151, .fim = 165, .formato = F::Valor},
    {.campo = "valor_iof", .inicio = 166, .fim = 180, .formato = F::Valor},
    {.campo = "valor_abatimento", .inicio = 181, .fim = 195, .formato = F::Valor},
    {.campo = "uso_empresa", .inicio = 196, .fim = 220, .formato = F::Texto},
    {.campo = "codigo_protesto", .inicio = 221, .fim = 221, .formato = F::Numero},
    {.campo = "dias_protesto", .inicio = 222, .fim = 223, .formato = F::Numero},
    {.campo = "codigo_baixa", .inicio = 224, .fim = 224, .formato = F::Numero},
    {.campo = "dias_baixa", .inicio = 225, .fim = 227, .formato = F::Numero},
    {.campo = "moeda", .inicio = 228, .fim = 229, .formato = F::Constante, .constante = "09"},
    {.campo = "brancos_4", .inicio = 230, .fim = 239, .formato = F::Brancos},
    {.campo = "brancos_5", .inicio = 240, .fim = 240, .formato = F::Brancos},
};

// Second line of each title, with the payer's identity and address. The guarantor and
// correspondent bank fields are fixed as zeros or blanks, so nothing from the title reaches them.
// The registration number has 15 positions here, like the one in the lot header.
constexpr TCampo kSegmentoQ[] = {
    {.campo = "banco", .inicio = 1, .fim = 3, .formato = F::Constante, .constante = "104"},
    {.campo = "lote", .inicio = 4, .fim = 7, .formato = F::Constante, .constante = "0001"},
    {.campo = "tipo_registro", .inicio = 8, .fim = 8, .formato = F::Constante, .constante = "3"},
    {.campo = "sequencial", .inicio = 9, .fim = 13, .formato = F::Numero},
    {.campo = "segmento", .inicio = 14, .fim = 14, .formato = F::Constante, .constante = "Q"},
    {.campo = "brancos_1", .inicio = 15, .fim = 15, .formato = F::Brancos},
    {.campo = "ocorrencia", .inicio = 16, .fim = 17, .formato = F::Numero},
    {.campo = "tipo_inscricao_sacado", .inicio = 18, .fim = 18, .formato = F::Numero},
    {.campo = "numero_inscricao_sacado", .inicio = 19, .fim = 33, .formato = F::Numero, .pontuado = true},
    {.campo = "nome_sacado", .inicio = 34, .fim = 73, .formato = F::Texto},
    {.campo = "logradouro", .inicio = 74, .fim = 113, .formato = F::Texto},
    {.campo = "bairro", .inicio = 114, .fim = 128, .formato = F::Texto},
    {.campo = "cep", .inicio = 129, .fim = 136, .formato = F::NumeroDireita, .pontuado = true},
    {.campo = "cidade", .inicio = 137, .fim = 151, .formato = F::Texto},
    {.campo = "estado", .inicio = 152, .fim = 153, .formato = F::TextoDireita},
    {.campo = "tipo_inscricao_avalista", .inicio = 154, .fim = 154, .formato = F::Constante, .constante = "0"},
    {.campo = "numero_inscricao_avalista", .inicio = 155, .fim = 169, .formato = F::Zeros},
    {.campo = "nome_avalista", .inicio = 170, .fim = 209, .formato = F::Brancos},
    {.campo = "banco_correspondente", .inicio = 210, .fim = 212, .formato = F::Brancos},
    {.campo = "nosso_numero_correspondente", .inicio = 213, .fim = 232, .formato = F::Brancos},
    {.campo = "brancos", .inicio = 233, .fim = 240, .formato = F::Brancos},
};

// Only the record count varies. The quantities and amounts per kind of collection go out as zeros,
// so the titles' values are not totalled anywhere in the file.
constexpr TCampo kTrailerLote[] = {
    {.campo = "banco", .inicio = 1, .fim = 3, .formato = F::Constante, .constante = "104"},
    {.campo = "lote", .inicio = 4, .fim = 7, .formato = F::Constante, .constante = "0001"},
    {.campo = "tipo_registro", .inicio = 8, .fim = 8, .formato = F::Constante, .constante = "5"},
    {.campo = "brancos_1", .inicio = 9, .fim = 17, .formato = F::Brancos},
    {.campo = "quantidade_registros", .inicio = 18, .fim = 23, .formato = F::Numero},
    {.campo = "quantidade_simples", .inicio = 24, .fim = 29, .formato = F::Zeros},
    {.campo = "valor_simples", .inicio = 30, .fim = 46, .formato = F::Zeros},
    {.campo = "brancos_2", .inicio = 47, .fim = 69, .formato = F::Brancos},
    {.campo = "quantidade_descontada", .inicio = 70, .fim = 75, .formato = F::Zeros},
    {.campo = "valor_descontada", .inicio = 76, .fim = 92, .formato = F::Zeros},
    {.campo = "brancos_3", .inicio = 93, .fim = 123, .formato = F::Brancos},
    {.campo = "brancos_4", .inicio = 124, .fim = 240, .formato = F::Brancos},
};

// The count of lots is the constant 000001, which holds as long as GerarRemessa240 writes one lot.
// Writing more would mean changing this field along with the 0001 in the lot's records.
constexpr TCampo kTrailerArquivo[] = {
    {.campo = "banco", .inicio = 1, .fim = 3, .formato = F::Constante, .constante = "104"},
    {.campo = "lote", .inicio = 4, .fim = 7, .formato = F::Constante, .constante = "9999"},
    {.campo = "tipo_registro", .inicio = 8, .fim = 8, .formato = F::Constante, .constante = "9"},
    {.campo = "brancos_1", .inicio = 9, .fim = 17, .formato = F::Brancos},
    {.campo = "quantidade_lotes", .inicio = 18, .fim = 23, .formato = F::Constante, .constante = "000001"},
    {.campo = "quantidade_registros", .inicio = 24, .fim = 29, .formato = F::Numero},
    {.campo = "brancos_2", .inicio = 30, .fim = 35, .formato = F::Brancos},
    {.campo = "brancos_3", .inicio = 36, .fim = 240, .formato = F::Brancos},
};

// Reading tables name just the positions the reader wants, so gaps are normal here, unlike in the
// tables for writing. These fields sit where kHeaderArquivo puts them. Position 143 tells the
// direction: the remittance writes 1 there and the reader requires 2.
constexpr TCampo kRetornoHeaderArquivo[] = {
    {.campo = "banco", .inicio = 1, .fim = 3},
    {.campo = "tipo_registro", .inicio = 8, .fim = 8},
    {.campo = "tipo_inscricao", .inicio = 18, .fim = 18},
    {.campo = "numero_inscricao", .inicio = 19, .fim = 32},
    {.campo = "codigo_cedente", .inicio = 33, .fim = 48},
    {.campo = "agencia", .inicio = 53, .fim = 57},
    {.campo = "digito_agencia", .inicio = 58, .fim = 58},
    {.campo = "conta", .inicio = 59, .fim = 70},
    {.campo = "digito_conta", .inicio = 71, .fim = 71},
    {.campo = "nome_empresa", .inicio = 73, .fim = 102},
    {.campo = "codigo_retorno", .inicio = 143, .fim = 143},
};

// Operation and service are read as one field of three positions, so a single comparison with
// "T01" checks both. The remittance writes R and 01 in the same positions.
constexpr TCampo kRetornoHeaderLote[] = {
    {.campo = "operacao_servico", .inicio = 9, .fim = 11},
    {.campo = "numero_retorno", .inicio = 184, .fim = 191, .formato = F::Numero},
    {.campo = "data_gravacao", .inicio = 192, .fim = 199, .formato = F::DDMMAAAA},
};

// The positions are not those of segment P: seu_numero starts at 59 instead of 63, and vencimento
// at 74 instead of 78. Nosso_numero starts at 47 in both, but takes 10 positions here and 11
// there, which matters when a returned number is matched with a sent one.
constexpr TCampo kRetornoSegmentoT[] = {
    {.campo = "segmento", .inicio = 14, .fim = 14},
    {.campo = "ocorrencia", .inicio = 16, .fim = 17, .formato = F::Numero},
    {.campo = "nosso_numero", .inicio = 47, .fim = 56},
    {.campo = "seu_numero", .inicio = 59, .fim = 69},
    {.campo = "vencimento", .inicio = 74, .fim = 81, .formato = F::DDMMAAAA},
    {.campo = "valor_titulo", .inicio = 82, .fim = 96, .formato = F::Valor},
    {.campo = "tipo_inscricao_sacado", .inicio = 133, .fim = 133},
    {.campo = "numero_inscricao_sacado", .inicio = 134, .fim = 148},
    {.campo = "nome_sacado", .inicio = 149, .fim = 188},
    {.campo = "valor_tarifa", .inicio = 199, .fim = 213, .formato = F::Valor},
    {.campo = "motivo_ocorrencia", .inicio = 214, .fim = 223},
};

// Holds the settlement amounts and the credit date of the title whose segment T came just before.
// It has no title number of its own, so the pairing in LerRetorno240 rests on line order alone.
constexpr TCampo kRetornoSegmentoU[] = {
    {.campo = "segmento", .inicio = 14, .fim = 14},
    {.campo = "juros_multa", .inicio = 18, .fim = 32, .formato = F::Valor},
    {.campo = "valor_desconto", .inicio = 33, .fim = 47, .formato = F::Valor},
    {.campo = "valor_abatimento", .inicio = 48, .fim = 62, .formato = F::Valor},
    {.campo = "valor_iof", .inicio = 63, .fim = 77, .formato = F::Valor},
    {.campo = "outras_despesas", .inicio = 108, .fim = 122, .formato = F::Valor},
    {.campo = "outros_creditos", .inicio = 123, .fim = 137, .formato = F::Valor},
    {.campo = "data_credito", .inicio = 146, .fim = 153, .formato = F::DDMMAAAA},
};

// ------------------------------------------------------------ CNAB400

constexpr TCampo kHeader400[] = {
    {.campo = "identificacao", .inicio = 1, .fim = 11, .formato = F::Constante, .constante = "01REMESSA01"},
    {.campo = "servico", .inicio = 12, .fim = 26, .formato = F::Constante, .constante = "COBRANCA"},
    {.campo = "agencia", .inicio = 27, .fim = 30, .formato = F::Numero},
    {.campo = "conta", .inicio = 31, .fim = 41, .formato = F::Numero},
    {.campo = "dac", .inicio = 42, .fim = 42, .formato = F::Texto},
    {.campo = "brancos_1", .inicio = 43, .fim = 46, .formato = F::Brancos},
    {.campo = "nome_empresa", .inicio = 47, .fim = 76, .formato = F::Texto},
    {.campo = "codigo_banco", .inicio = 77, .fim = 79, .formato = F::Numero},
    {.campo = "nome_banco", .inicio = 80, .fim = 94, .formato = F::Constante, .constante = "C ECON FEDERAL"},
    {.campo = "data_geracao", .inicio = 95, .fim = 100, .formato = F::DDMMAA},
    {.campo = "brancos_2", .inicio = 101, .fim = 389, .formato = F::Brancos},
    {.campo = "numero_arquivo", .inicio = 390, .fim = 394, .formato = F::Numero},
    {.campo = "sequencial", .inicio = 395, .fim = 400, .formato = F::Constante, .constante = "000001"},
};

// The occurrence is the constant 01, so every detail goes out with that code whatever the title's
// TipoOcorrencia. Interest, discount, IOF and rebate are fixed at zeros and the species at 09, so
// setting these on a title changes nothing in this layout, while the 240 layout does carry them.
constexpr TCampo kDetalhe400[] = {
    {.campo = "tipo_registro", .inicio = 1, .fim = 1, .formato = F::Constante, .constante = "1"},
    {.campo = "codigo_inscricao", .inicio = 2, .fim = 3, .formato = F::Numero},
    {.campo = "numero_inscricao", .inicio = 4, .fim = 17, .formato = F::Numero, .pontuado = true},
    {.campo = "agencia", .inicio = 18, .fim = 21, .formato = F::Numero},
    {.campo = "conta", .inicio = 22, .fim = 32, .formato = F::Numero},
    {.campo = "dac", .inicio = 33, .fim = 33, .formato = F::Texto},
    {.campo = "brancos_1", .inicio = 34, .fim = 35, .formato = F::Brancos},
    {.campo = "taxa_permanencia", .inicio = 36, .fim = 37, .formato = F::Constante, .constante = "00"},
    {.campo = "uso_empresa", .inicio = 38, .fim = 62, .formato = F::Texto},
    {.campo = "nosso_numero", .inicio = 63, .fim = 72, .formato = F::Numero},
    {.campo = "digito_nosso_numero", .inicio = 73, .fim = 73, .formato = F::Texto},
    {.campo = "brancos_2", .inicio = 74, .fim = 76, .formato = F::Brancos},
    {.campo = "mensagem", .inicio = 77, .fim = 106, .formato = F::Texto},
    {.campo = "carteira", .inicio = 107, .fim = 108, .formato = F::Numero},
    {.campo = "ocorrencia", .inicio = 109, .fim = 110, .formato = F::Constante, .constante = "01"},
    {.campo = "seu_numero", .inicio = 111, .fim = 120, .formato = F::Texto},
    {.campo = "vencimento", .inicio = 121, .fim = 126, .formato = F::DDMMAA},
    {.campo = "valor_titulo", .inicio = 127, .fim = 139, .formato = F::Valor},
    {.campo = "codigo_banco", .inicio = 140, .fim = 142, .formato = F::Numero},
    {.campo = "agencia_cobradora", .inicio = 143, .fim = 147, .formato = F::Zeros},
    {.campo = "especie", .inicio = 148, .fim = 149, .formato = F::Constante, .constante = "09"},
    {.campo = "aceite", .inicio = 150, .fim = 150, .formato = F::Constante, .constante = "N"},
    {.campo = "data_emissao", .inicio = 151, .fim = 156, .formato = F::DDMMAA},
    {.campo = "instrucoes", .inicio = 157, .fim = 160, .formato = F::Brancos},
    {.campo = "juros_dia", .inicio = 161, .fim = 173, .formato = F::Zeros},
    {.campo = "desconto_ate", .inicio = 174, .fim = 179, .formato = F::Zeros},
    {.campo = "valor_desconto", .inicio = 180, .fim = 192, .formato = F::Zeros},
    {.campo = "valor_iof", .inicio = 193, .fim = 205, .formato = F::Zeros},
    {.campo = "abatimento", .inicio = 206, .fim = 218, .formato = F::Zeros},
    {.campo = "codigo_inscricao_sacado", .inicio = 219, .fim = 220, .formato = F::Numero},
    {.campo = "numero_inscricao_sacado", .inicio = 221, .fim = 234, .formato = F::Numero, .pontuado = true},
    {.campo = "nome_sacado", .inicio = 235, .fim = 274, .formato = F::Texto},
    {.campo = "logradouro", .inicio = 275, .fim = 314, .formato = F::Texto},
    {.campo = "bairro", .inicio = 315, .fim = 326, .formato = F::Texto},
    {.campo = "cep", .inicio = 327, .fim = 334, .formato = F::NumeroDireita, .pontuado = true},
    {.campo = "cidade", .inicio = 335, .fim = 349, .formato = F::Texto},
    {.campo = "estado", .inicio = 350, .fim = 351, .formato = F::TextoDireita},
    {.campo = "data_multa", .inicio = 352, .fim = 357, .formato = F::Zeros},
    {.campo = "valor_multa", .inicio = 358, .fim = 367, .formato = F::Zeros},
    {.campo = "sacador_avalista", .inicio = 368, .fim = 389, .formato = F::Brancos},
    {.campo = "instrucao_3", .inicio = 390, .fim = 391, .formato = F::Constante, .constante = "00"},
    {.campo = "prazo", .inicio = 392, .fim = 393, .formato = F::Constante, .constante = "00"},
    {.campo = "moeda", .inicio = 394, .fim = 394, .formato = F::Constante, .constante = "1"},
    {.campo = "sequencial", .inicio = 395, .fim = 400, .formato = F::Numero},
};

// The sequence number is the only variable field. It continues the numbering of the details, which
// follows the header's fixed 000001.
constexpr TCampo kTrailer400[] = {
    {.campo = "tipo_registro", .inicio = 1, .fim = 1, .formato = F::Constante, .constante = "9"},
    {.campo = "brancos", .inicio = 2, .fim = 394, .formato = F::Brancos},
    {.campo = "sequencial", .inicio = 395, .fim = 400, .formato = F::Numero},
};

// The identification spans 19 positions, covering what the remittance header splits into
// identificacao and servico. The reader can therefore match "02RETORNO01COBRANCA", exactly 19
// characters, in one comparison.
constexpr TCampo kRetornoHeader400[] = {
    {.campo = "identificacao", .inicio = 1, .fim = 19},
    {.campo = "nome_empresa", .inicio = 47, .fim = 76},
    {.campo = "codigo_banco", .inicio = 77, .fim = 79},
    {.campo = "data_geracao", .inicio = 95, .fim = 100, .formato = F::DDMMAA},
    {.campo = "numero_arquivo", .inicio = 390, .fim = 394, .formato = F::Numero},
};

// The bank writes the occurrence at 109-110 and the rejection reason at
// 80-82.
constexpr TCampo kRetornoDetalhe400[] = {
    {.campo = "tipo_registro", .inicio = 1, .fim = 1},
    {.campo = "codigo_inscricao", .inicio = 2, .fim = 3},
    {.campo = "numero_inscricao", .inicio = 4, .fim = 17},
    {.campo = "agencia", .inicio = 18, .fim = 21},
    {.campo = "conta", .inicio = 22, .fim = 32},
    {.campo = "dac", .inicio = 33, .fim = 33},
    {.campo = "uso_empresa", .inicio = 38, .fim = 62},
    {.campo = "nosso_numero", .inicio = 63, .fim = 72},
    {.campo = "motivo_rejeicao", .inicio = 80, .fim = 82},
    {.campo = "carteira", .inicio = 107, .fim = 108},
    {.campo = "ocorrencia", .inicio = 109, .fim = 110, .formato = F::Numero},
    {.campo = "valor_titulo", .inicio = 153, .fim = 165, .formato = F::Valor},
    {.campo = "tarifa_cobranca", .inicio = 176, .fim = 188, .formato = F::Valor},
    {.campo = "valor_iof", .inicio = 215, .fim = 227, .formato = F::Valor},
    {.campo = "valor_abatimento", .inicio = 228, .fim = 240, .formato = F::Valor},
    {.campo = "valor_desconto", .inicio = 241, .fim = 253, .formato = F::Valor},
    {.campo = "juros_mora", .inicio = 267, .fim = 279, .formato = F::Valor},
    {.campo = "outros_creditos", .inicio = 280, .fim = 292, .formato = F::Valor},
    {.campo = "data_credito", .inicio = 294, .fim = 299, .formato = F::DDMMAA},
    {.campo = "nome_sacado", .inicio = 325, .fim = 354},
};

}  // namespace

// Each layout joins a record's name, its width and its field table. The width has to agree with
// the table's last position where the table is for writing, and with the line length
// LerRetornoCaixa uses to choose a reader.
const TLeiaute kCaixa240HeaderArquivo{"header de arquivo", 240, kHeaderArquivo};
const TLeiaute kCaixa240HeaderLote{"header de lote", 240, kHeaderLote};
const TLeiaute kCaixa240SegmentoP{"segmento P", 240, kSegmentoP};
const TLeiaute kCaixa240SegmentoQ{"segmento Q", 240, kSegmentoQ};
const TLeiaute kCaixa240TrailerLote{"trailer de lote", 240, kTrailerLote};
const TLeiaute kCaixa240TrailerArquivo{"trailer de arquivo", 240, kTrailerArquivo};
// The return layouts reuse the record names of the remittance but point to the sparse reading
// tables. Using one to write a line would leave most positions without a field.
const TLeiaute kCaixa240RetornoHeaderArquivo{"header de arquivo", 240, kRetornoHeaderArquivo};
const TLeiaute kCaixa240RetornoHeaderLote{"header de lote", 240, kRetornoHeaderLote};
const TLeiaute kCaixa240RetornoSegmentoT{"segmento T", 240, kRetornoSegmentoT};
const TLeiaute kCaixa240RetornoSegmentoU{"segmento U", 240, kRetornoSegmentoU};
// In the 400 layout a title takes one detail line, so there are no lots or segments, and three
// layouts cover the whole remittance.
const TLeiaute kCaixa400RemessaHeader{"header", 400, kHeader400};
const TLeiaute kCaixa400RemessaDetalhe{"detalhe", 400, kDetalhe400};
const TLeiaute kCaixa400RemessaTrailer{"trailer", 400, kTrailer400};
// The return needs no trailer layout, because the reader takes no value from that line.
const TLeiaute kCaixa400RetornoHeader{"header", 400, kRetornoHeader400};
const TLeiaute kCaixa400RetornoDetalhe{"detalhe", 400, kRetornoDetalhe400};

}  // namespace cnab

namespace {

using cnab::TRegistro;
using cnab::TValores;

// Maps the title's occurrence to the code written in both segments P and Q. Two different
// occurrences share code 31, so the code alone does not tell which of them was asked for. The 400
// layout does not use this table.
constexpr cnab::TCodigoOcorrencia kOcorrenciasRemessa[] = {
    {toRemessaRegistrar, 1},
    {toRemessaBaixar, 2},
    {toRemessaConcederAbatimento, 4},
    {toRemessaCancelarAbatimento, 5},
    {toRemessaAlterarVencimento, 6},
    {toRemessaConcederDesconto, 7},
    {toRemessaCancelarDesconto, 8},
    {toRemessaProtestar, 9},
    {toRemessaCancelarInstrucaoProtesto, 10},
    {toRemessaDispensarJuros, 31},
    {toRemessaAlterarNomeEnderecoSacado, 31},
};

// Species codes for segment P. The 400 detail writes a constant instead, so an entry added here
// takes effect in CNAB240 only.
constexpr cnab::TCodigoEspecie kEspeciesRemessa[] = {
    {edCheque, 1},
    {edDuplicataMercantil, 2},
    {edDuplicataMercantialIndicacao, 3},
    {edDuplicataServico, 4},
    {edDuplicataServicoIndicacao, 5},
    {edDuplicataRural, 6},
    {edLetraCambio, 7},
    {edNotaCreditoComercial, 8},
    {edNotaCreditoExportacao, 9},
    {edNotaCreditoIndustrial, 10},
    {edNotaCreditoRural, 11},
    {edNotaPromissoria, 12},
    {edNotaPromissoriaRural, 13},
    {edTriplicataMercantil, 14},
    {edTriplicataServico, 15},
    {edNotaSeguro, 16},
    {edRecibo, 17},
    {edFatura, 18},
    {edNotaDebito, 19},
    {edApoliceSeguro, 20},
    {edMensalidadeEscolar, 21},
    {edParcelaConsorcio, 22},
};

// Each entry is a first code, a last code and the occurrence they stand for, and here each range
// holds one code. Codes 6 and 17 both mean settled, and 3 and 30 both mean registration refused,
// while 26 is a refused command. The ranges do not overlap, so their order does not affect the
// result.
constexpr cnab::TFaixaOcorrencia kOcorrenciasSegmentoT[] = {
    {2, 2, toRetornoRegistroConfirmado},
    {3, 3, toRetornoRegistroRecusado},
    {6, 6, toRetornoLiquidado},
    {9, 9, toRetornoBaixado},
    {12, 12, toRetornoRecebimentoInstrucaoConcederAbatimento},
    {13, 13, toRetornoRecebimentoInstrucaoCancelarAbatimento},
    {14, 14, toRetornoRecebimentoInstrucaoAlterarVencimento},
    {17, 17, toRetornoLiquidado},
    {19, 19, toRetornoRecebimentoInstrucaoProtestar},
    {20, 20, toRetornoRecebimentoInstrucaoSustarProtesto},
    {23, 23, toRetornoEncaminhadoACartorio},
    {24, 24, toRetornoRetiradoDeCartorio},
    {25, 25, toRetornoProtestado},
    {26, 26, toRetornoComandoRecusado},
    {27, 27, toRetornoRecebimentoInstrucaoAlterarDados},
    {28, 28, toRetornoDebitoTarifas},
    {30, 30, toRetornoRegistroRecusado},
    {36, 36, toRetornoRecebimentoInstrucaoConcederDesconto},
    {37, 37, toRetornoRecebimentoInstrucaoCancelarDesconto},
    {43, 43, toRetornoProtestoOuSustacaoEstornado},
    {44, 44, toRetornoBaixaOuLiquidacaoEstornada},
    {45, 45, toRetornoDadosAlterados},
};

// The same codes mean other things in this layout: 2 is a write-off here but a confirmed
// registration in segment T, so the two tables cannot be exchanged. Ranges join neighbouring
// codes, so 9 falls in 6 to 12 and reads as changed data. Codes in the gaps, such as 13 to 19,
// match no entry.
constexpr cnab::TFaixaOcorrencia kOcorrencias400[] = {
    {1, 1, toRetornoRegistroConfirmado},
    {2, 2, toRetornoBaixado},
    {3, 3, toRetornoAbatimentoConcedido},
    {4, 4, toRetornoAbatimentoCancelado},
    {5, 5, toRetornoVencimentoAlterado},
    {6, 12, toRetornoDadosAlterados},
    {20, 20, toRetornoTituloEmSer},
    {21, 22, toRetornoLiquidado},
    {23, 24, toRetornoBaixado},
    {25, 25, toRetornoProtestado},
    {26, 26, toRetornoEncaminhadoACartorio},
    {27, 27, toRetornoProtestoSustado},
    {28, 29, toRetornoProtestoOuSustacaoEstornado},
    {30, 30, toRetornoDadosAlterados},
    {31, 32, toRetornoDebitoTarifas},
    {33, 33, toRetornoBaixaOuLiquidacaoEstornada},
    {99, 99, toRetornoRegistroRecusado},
};

// Gives the beneficiary's type for both headers. Anything that is neither a person nor a company
// becomes 3, where the payer's version below gives 9.
const char* Inscricao240(TTipoInscricao t) {
  switch (t) {
    case tiPessoaFisica: return "1";
    case tiPessoaJuridica: return "2";
    default: return "3";
  }
}

// Kept apart from Inscricao240 because segment Q uses 9 for the remaining types. Merging the two
// would change what one of the records says.
const char* InscricaoSacado240(TTipoInscricao t) {
  switch (t) {
    case tiPessoaFisica: return "1";
    case tiPessoaJuridica: return "2";
    default: return "9";
  }
}

// Reverses both writing functions: 3 from a header and 9 from a payer each come back as tiOutro. A
// blank or unknown code does too, so a bad type does not stop the reading.
TTipoInscricao InscricaoLida240(std::string_view codigo) {
  if (codigo == "1") return tiPessoaFisica;
  if (codigo == "2") return tiPessoaJuridica;
  return tiOutro;
}

// Gives the two digits of positions 61 and 62 of segment P. Any kind of issue without its own case
// goes out as 52, so a new value of the enumeration needs a case here if it has another code.
const char* CodigoEmissao(TEmissaoBoleto e) {
  switch (e) {
    case ebBancoEmite: return "11";
    case ebClienteEmite: return "22";
    case ebBancoReemite: return "41";
    default: return "52";
  }
}

// The check digit of branch and account together.
std::string DigitoAgenciaConta(const TbkContaBancaria& c) {
  // The widths 5 and 12 match the agencia and conta fields, so the digit is computed over the
  // numbers as they appear in the file. Branch 123 and account 4567 give 00123000000004567. The
  // separate check digits of branch and account do not enter the sum.
  return DigitoModulo11(Zeros(c.CodigoAgencia, 5) + Zeros(c.NumeroConta, 12), 9, false);
}

// Days from the due date to a later date; 0 when the date is unset or not
// later.
int DiasApos(core::TDateTime vencimento, core::TDateTime data) {
  // A zero result also selects the "no protest" and "no write-off" codes in segment P, so a date
  // equal to the due date counts as none.
  if (data == 0 || data <= vencimento) return 0;
  // The cast drops the fraction of a day: from 10.0 to 15.75 gives 5. A date later by hours only,
  // 10.0 to 10.5, gives 0 and counts as no delay.
  return static_cast<int>(data - vencimento);
}

// Compares the bank whose rules the title follows with the bank of the file, and names the
// offending title in the message. The 400 writer makes the same comparison itself, with a message
// that leaves the title out.
void VerificarBanco240(const TBancoArquivo& banco, const TbkTitulo& t) {
  if (t.CodigoBancoRegra() != banco.codigo)
    throw core::Exception(cnab::Preencher("O título (Nosso Número: %s) não pertence ao banco %s (%s)",
                                          {t.NossoNumero, banco.codigo, banco.nome}));
}

// The beneficiary's account fields, alike in both headers and segment P.
TValores& Conta(TValores& v, const TbkContaBancaria& c) {
  // Hands back the same v it filled, which lets callers pass the result straight to Escrever or go
  // on chaining fields. The joint digit is computed here and not taken from the account, so it
  // follows any change of branch or account number.
  return v.Texto("agencia", c.CodigoAgencia)
      .Texto("digito_agencia", c.DigitoAgencia)
      .Texto("conta", c.NumeroConta)
      .Texto("digito_conta", c.DigitoConta)
      .Texto("digito_agencia_conta", DigitoAgenciaConta(c));
}

// Writes the file header, the lot header, a P and Q pair per title and the two trailers, which
// makes 2N + 4 lines for N titles, or 10 for three. The list needs at least one title, since the
// first one is read before any line is written.
void GerarRemessa240(const TBancoArquivo& banco, TbkCobranca& cobranca, core::TStringList& remessa) {
  // The trailers take their counts from remessa.Count(), so lines left from an earlier use would
  // make them wrong. If a later title throws, the lines written up to then stay in the list.
  remessa.Clear();
  // Both headers describe the beneficiary of the first title. The loop checks that the other
  // titles belong to the same bank but does not compare their beneficiaries, so a collection is
  // expected to hold one beneficiary's titles.
  const TbkTitulo& primeiro = cobranca.Titulos.Items(0);
  // Checked before the header, so a first title from another bank leaves the list empty.
  VerificarBanco240(banco, primeiro);
  const TbkCedente& ced = primeiro.Cedente;
  // One DataArquivo feeds two fields: the layout takes the date from it in one and the time in the
  // other. The text REMESSA-TESTE appears only for tmRemessaTeste, and any other movement leaves
  // the field empty.
  TValores header;
  header.Texto("tipo_inscricao", Inscricao240(ced.TipoInscricao))
      .Texto("numero_inscricao", ced.NumeroCPFCGC)
      .Texto("codigo_cedente", ced.CodigoCedente)
      .Texto("nome_empresa", ced.Nome)
      .Data("data_geracao", cobranca.DataArquivo)
      .Data("hora_geracao", cobranca.DataArquivo)
      .Numero("numero_arquivo", cobranca.NumeroArquivo)
      .Texto("situacao_arquivo", cobranca.TipoMovimento == tmRemessaTeste ? "REMESSA-TESTE" : "");
  remessa.Add(cnab::Escrever(cnab::kCaixa240HeaderArquivo, Conta(header, ced.ContaBancaria)));
  // NumeroArquivo goes into both headers, with 6 positions in the file header and 8 here, so the
  // narrower field sets the largest number that fits in both.
  TValores lote;
  lote.Texto("tipo_inscricao", Inscricao240(ced.TipoInscricao))
      .Texto("numero_inscricao", ced.NumeroCPFCGC)
      .Texto("codigo_cedente", ced.CodigoCedente)
      .Texto("nome_empresa", ced.Nome)
      .Numero("numero_remessa", cobranca.NumeroArquivo)
      .Data("data_gravacao", cobranca.DataArquivo);
  remessa.Add(cnab::Escrever(cnab::kCaixa240HeaderLote, Conta(lote, ced.ContaBancaria)));

  // Each pass adds exactly two lines, and the sequence numbers and the trailer counts both build
  // on that. An optional third segment would require changing all of them.
  for (int i = 0; i < cobranca.Titulos.Count(); ++i) {
    const TbkTitulo& t = cobranca.Titulos.Items(i);
    VerificarBanco240(banco, t);
    // Looked up once and written in both segments, so P and Q of a title cannot disagree about
    // what is being asked.
    const int ocorrencia = cnab::CodigoOcorrencia(kOcorrenciasRemessa, t);
    // Each flag drives a code, a date and an amount together. A zero or negative amount counts as
    // no charge, so interest goes out with code 4 and discount with code 0.
    const bool juros = t.ValorMoraJuros.Raw() > 0;
    const bool desconto = t.ValorDesconto.Raw() > 0;
    // The file carries days counted from the due date, while the title holds calendar dates. The
    // same number also picks the code beside it, so a protest 5 days after the due date gives code
    // 1 and 5 days, and one without a date gives code 3 and 0 days.
    const int diasProtesto = DiasApos(t.DataVencimento, t.DataProtesto);
    const int diasBaixa = DiasApos(t.DataVencimento, t.DataBaixa);
    // A new set of values for each title, so no field of the previous one can reach this line.
    TValores p;
    // The sequence runs through the lot with two numbers per title: index 0 takes 1 and 2, index 2
    // takes 5 and 6. It counts segments only, so the headers do not use up numbers.
    Conta(p, t.Cedente.ContaBancaria)
        .Numero("sequencial", 2 * i + 1)
        .Numero("ocorrencia", ocorrencia)
        .Texto("nosso_numero", t.NossoNumero)
        .Texto("emissao_distribuicao", CodigoEmissao(t.EmissaoBoleto))
        .Texto("seu_numero", t.SeuNumero)
        .Data("vencimento", t.DataVencimento)
        .Dinheiro("valor_titulo", t.ValorDocumento)
        .Numero("especie", cnab::CodigoEspecie(kEspeciesRemessa, t.EspecieDocumento))
        .Texto("aceite", t.AceiteDocumento == adSim ? "A" : "N")
        .Data("data_emissao", t.DataDocumento)
        .Texto("codigo_juros", juros ? "1" : "4")
        .Texto("codigo_desconto", desconto ? "1" : "0")
        .Dinheiro("valor_iof", t.ValorIOF)
        .Dinheiro("valor_abatimento", t.ValorAbatimento)
        .Texto("uso_empresa", t.SeuNumero)
        .Texto("codigo_protesto", diasProtesto > 0 ? "1" : "3")
        .Numero("dias_protesto", diasProtesto)
        .Texto("codigo_baixa", diasBaixa > 0 ? "1" : "2")
        .Numero("dias_baixa", diasBaixa);
    // The date goes out only when there is a charge and the date is set. A charge without a date
    // still keeps code 1 and its amount, with the date zeroed. A date without a charge is dropped,
    // so it cannot contradict code 4.
    if (juros && t.DataMoraJuros != 0) p.Data("data_juros", t.DataMoraJuros);
    else p.Zerado("data_juros");
    if (juros) p.Dinheiro("valor_juros", t.ValorMoraJuros);
    else p.Zerado("valor_juros");
    // Follows the rule of the interest fields: a discount date is written only beside a positive
    // discount, and each field receives either a value or zeros.
    if (desconto && t.DataDesconto != 0) p.Data("data_desconto", t.DataDesconto);
    else p.Zerado("data_desconto");
    if (desconto) p.Dinheiro("valor_desconto", t.ValorDesconto);
    else p.Zerado("valor_desconto");
    // P has to be added before Q, because its sequence number is the lower of the pair.
    remessa.Add(cnab::Escrever(cnab::kCaixa240SegmentoP, p));

    const TbkEndereco& e = t.Sacado.Endereco;
    // The occurrence repeats the one in P and the sequence number is the next one. The payer's
    // type goes through InscricaoSacado240, not through the function used for the beneficiary.
    remessa.Add(cnab::Escrever(cnab::kCaixa240SegmentoQ,
                               TValores()
                                   .Numero("sequencial", 2 * i + 2)
                                   .Numero("ocorrencia", ocorrencia)
                                   .Texto("tipo_inscricao_sacado", InscricaoSacado240(t.Sacado.TipoInscricao))
                                   .Texto("numero_inscricao_sacado", t.Sacado.NumeroCPFCGC)
                                   .Texto("nome_sacado", t.Sacado.Nome)
                                   .Texto("logradouro", cnab::Logradouro(e))
                                   .Texto("bairro", e.Bairro)
                                   .Texto("cep", e.CEP())
                                   .Texto("cidade", e.Cidade)
                                   .Texto("estado", e.Estado())));
  }
  // The list now holds the file header, the lot header and 2N segments, so Count() is 2N + 2. The
  // lot itself has its header, the segments and this trailer, also 2N + 2: the file header stands
  // in for the line being written. Three titles give 8. Adding a line outside the lot before this
  // point would break the equality.
  remessa.Add(cnab::Escrever(cnab::kCaixa240TrailerLote,
                             TValores().Numero("quantidade_registros", remessa.Count())));
  // The lot trailer is in the list by now, so Count() is 2N + 3 and the 1 added stands for this
  // line itself. Three titles give 10, the number of lines in the finished file.
  remessa.Add(cnab::Escrever(cnab::kCaixa240TrailerArquivo,
                             TValores().Numero("quantidade_registros", remessa.Count() + 1)));
}

// Writes a header, one detail per title and a trailer, N + 2 lines in all. As in the 240 writer,
// the list must have at least one title, and the header describes the beneficiary of the first.
void GerarRemessa400(const TBancoArquivo& banco, TbkCobranca& cobranca, core::TStringList& remessa) {
  remessa.Clear();
  const TbkTitulo& primeiro = cobranca.Titulos.Items(0);
  // Used for the header only. Each detail takes the account from its own title, so the two differ
  // when the titles do.
  const TbkContaBancaria& contaArquivo = primeiro.Cedente.ContaBancaria;
  remessa.Add(cnab::Escrever(cnab::kCaixa400RemessaHeader,
                             TValores()
                                 .Texto("agencia", contaArquivo.CodigoAgencia)
                                 .Texto("conta", contaArquivo.NumeroConta)
                                 .Texto("dac", contaArquivo.DigitoConta)
                                 .Texto("nome_empresa", primeiro.Cedente.Nome)
                                 .Texto("codigo_banco", primeiro.CodigoBancoRegra())
                                 .Data("data_geracao", cobranca.DataArquivo)
                                 .Numero("numero_arquivo", cobranca.NumeroArquivo)));
  for (int i = 0; i < cobranca.Titulos.Count(); ++i) {
    const TbkTitulo& t = cobranca.Titulos.Items(i);
    // The first title is compared here too, after the header has been added. A throw at any title
    // therefore leaves in remessa the lines written before it.
    if (t.CodigoBancoRegra() != banco.codigo)
      throw core::Exception(cnab::Preencher("Titulo não pertence ao banco %s - %s", {banco.codigo, banco.nome}));
    const TbkContaBancaria& conta = t.Cedente.ContaBancaria;
    const TbkEndereco& e = t.Sacado.Endereco;
    std::string mensagem;
    // All the instructions share one field of 30 positions, with two spaces between them and none
    // before the first: "A" and "B" become "A  B".
    for (int k = 0; k < t.Instrucoes.Count(); ++k) mensagem += (k ? "  " : "") + t.Instrucoes[k];
    remessa.Add(cnab::Escrever(cnab::kCaixa400RemessaDetalhe,
                               TValores()
                                   .Texto("codigo_inscricao", cnab::Inscricao400(t.Cedente.TipoInscricao))
                                   .Texto("numero_inscricao", t.Cedente.NumeroCPFCGC)
                                   .Texto("agencia", conta.CodigoAgencia)
                                   .Texto("conta", conta.NumeroConta)
                                   .Texto("dac", conta.DigitoConta)
                                   .Texto("uso_empresa", t.SeuNumero)
                                   .Texto("nosso_numero", t.NossoNumero)
                                   .Texto("digito_nosso_numero", t.DigitoNossoNumero())
                                   .Texto("mensagem", mensagem)
                                   .Texto("carteira", t.Carteira)
                                   .Texto("seu_numero", t.SeuNumero)
                                   .Data("vencimento", t.DataVencimento)
                                   .Dinheiro("valor_titulo", t.ValorDocumento)
                                   .Texto("codigo_banco", t.CodigoBancoRegra())
                                   .Data("data_emissao", t.DataDocumento)
                                   .Texto("codigo_inscricao_sacado", cnab::Inscricao400(t.Sacado.TipoInscricao))
                                   .Texto("numero_inscricao_sacado", t.Sacado.NumeroCPFCGC)
                                   .Texto("nome_sacado", t.Sacado.Nome)
                                   .Texto("logradouro", cnab::Logradouro(e))
                                   .Texto("bairro", e.Bairro)
                                   .Texto("cep", e.CEP())
                                   .Texto("cidade", e.Cidade)
                                   .Texto("estado", e.Estado())
                                   .Numero("sequencial", i + 2)));
  }
  // The header and N details come before it, so this is line N + 2: three titles give 5. The
  // number is also the total of lines in the file.
  remessa.Add(cnab::Escrever(cnab::kCaixa400RemessaTrailer,
                             TValores().Numero("sequencial", cobranca.Titulos.Count() + 2)));
}

// Marked as never returning, so the compiler knows that the code after a call runs only when the
// check passed.
[[noreturn]] void RetornoVazio() { throw core::Exception("O retorno está vazio. Não há dados para processar"); }

// Shared by both return readers, which compare the bank code in their own header layouts and
// report a mismatch in the same words.
[[noreturn]] void OutroBanco(const TBancoArquivo& banco) {
  throw core::Exception(
      cnab::Preencher("Este não é um retorno de cobrança do banco %s - %s", {banco.codigo, banco.nome}));
}

// The header (the source's current line) has been measured by the caller.
bool LerRetorno240(const TBancoArquivo& banco, TbkCobranca& cobranca, cnab::TLinhasRetorno& retorno) {
  // Earlier titles are discarded and the layout is set before the header is checked, so a rejected
  // file still leaves the collection without its previous titles.
  cobranca.Titulos.Clear();
  cobranca.LayoutArquivo = laCNAB240;
  TRegistro header(cnab::kCaixa240RetornoHeaderArquivo, retorno.Linha(), retorno.Numero());
  // Position 143 holds 2 in a return and 1 in a remittance, so a file written by GerarRemessa240
  // is turned away here, before its bank is looked at.
  if (header.Texto("codigo_retorno") != "2")
    throw core::Exception(cobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
  if (header.Texto("banco") != banco.codigo) OutroBanco(banco);
  if (header.Texto("tipo_registro") != "0")
    throw core::Exception(
        "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");
  // The lot header has to be the line right after the file header, and a file that stops at its
  // header gets the same message as one with another kind of lot.
  if (!retorno.Proxima()) throw core::Exception("Este não é um lote de retorno de cobrança");
  TRegistro lote(cnab::kCaixa240RetornoHeaderLote, retorno.Linha(), retorno.Numero());
  if (lote.Texto("operacao_servico") != "T01") throw core::Exception("Este não é um lote de retorno de cobrança");
  // In this layout the number and date of the return come from the lot header. The 400 reader
  // takes them from the file header.
  cobranca.NumeroArquivo = lote.Inteiro("numero_retorno");
  cobranca.DataArquivo = lote.Data("data_gravacao");

  // Reads the current line at each call, so its answer changes after every Proxima(). Position 14
  // is 1-based, the same place where the segment tables keep their letter.
  auto segmento = [&] { return core::Copy(retorno.Linha(), 14, 1); };
  auto trailer = [&] { cnab::ExigirTrailer(retorno, 240, 8, '9'); };
  // A title is a segment T and the segment U right after it; any other line
  // of the lot (optional segments, a U without its T, the lot's trailer) is
  // passed over.
  return cnab::SemMeioLido(cobranca, [&] {
    if (retorno.Ultima()) trailer();  // the lot's header ends the file
    // While temLinha is true, the current line has not been dealt with yet. Every path through the
    // loop either moves on or breaks, and a new branch must do the same or the loop will not end.
    bool temLinha = retorno.Proxima();
    while (temLinha) {
      // Tested before the segment letter, because the last line has to be the file trailer and
      // must not be read as a title even with a T at position 14.
      if (retorno.Ultima()) {
        trailer();
        break;
      }
      if (segmento() != "T") {
        temLinha = retorno.Proxima();
        continue;
      }
      // Created anew for each segment T, so a title without a segment U keeps the default amounts
      // and not those of the title before it.
      TbkTitulo t;
      TbkCedente& ced = t.Cedente;
      TbkContaBancaria& conta = ced.ContaBancaria;
      conta.Banco.SetCodigo(banco.codigo);
      // Segment T is not read for beneficiary data, so each title receives a copy of what the file
      // header says. All the titles of a return therefore have the same beneficiary and account.
      ced.TipoInscricao = InscricaoLida240(header.Texto("tipo_inscricao"));
      ced.NumeroCPFCGC = header.Texto("numero_inscricao");
      ced.CodigoCedente = header.Texto("codigo_cedente");
      conta.CodigoAgencia = header.Texto("agencia");
      conta.DigitoAgencia = header.Texto("digito_agencia");
      conta.NumeroConta = header.Texto("conta");
      conta.DigitoConta = header.Texto("digito_conta");
      ced.Nome = header.Aparado("nome_empresa");

      TRegistro r(cnab::kCaixa240RetornoSegmentoT, retorno.Linha(), retorno.Numero());
      // The code goes through the segment T table, where for instance both 6 and 17 read as
      // settled. Using the 400 table here would turn a confirmed registration, code 2, into a
      // write-off.
      t.TipoOcorrencia = cnab::OcorrenciaLida(kOcorrenciasSegmentoT, r.Inteiro("ocorrencia"));
      t.NossoNumero = r.Texto("nosso_numero");
      t.SeuNumero = r.Texto("seu_numero");
      t.DataVencimento = r.Data("vencimento");
      t.ValorDocumento = r.Valor("valor_titulo");
      t.Sacado.TipoInscricao = InscricaoLida240(r.Texto("tipo_inscricao_sacado"));
      t.Sacado.NumeroCPFCGC = r.Texto("numero_inscricao_sacado");
      t.Sacado.Nome = r.Aparado("nome_sacado");
      t.ValorDespesaCobranca = r.Valor("valor_tarifa");
      t.MotivoRejeicaoComando = r.Texto("motivo_ocorrencia");
      // Moves on to see whether a U follows. If it does not, the line stays current and the loop
      // examines it next, so two segments T in a row give two titles and none is skipped.
      temLinha = retorno.Proxima();
      // The order of the tests matters: the line is looked at only if there is one, and the last
      // line is left for the trailer check at the top of the loop.
      if (temLinha && !retorno.Ultima() && segmento() == "U") {
        TRegistro u(cnab::kCaixa240RetornoSegmentoU, retorno.Linha(), retorno.Numero());
        t.ValorMoraJuros = u.Valor("juros_multa");
        t.ValorDesconto = u.Valor("valor_desconto");
        t.ValorAbatimento = u.Valor("valor_abatimento");
        t.ValorIOF = u.Valor("valor_iof");
        t.ValorOutrasDespesas = u.Valor("outras_despesas", true);
        t.ValorOutrosCreditos = u.Valor("outros_creditos", true);
        t.DataCredito = u.Data("data_credito");
        // Only a U that was used is passed here. Moving on in the other case would lose the line
        // that follows the T.
        temLinha = retorno.Proxima();
      }
      // Added after the amounts of the U are in place. A title without a U is added as well, with
      // what segment T gave it.
      cobranca.Titulos.Add(t);
    }
  });
}

// Each detail line yields a complete title, so no pairing of lines is needed. The beneficiary's
// registration and account come from the detail itself, and only the company name comes from the
// header.
bool LerRetorno400(const TBancoArquivo& banco, TbkCobranca& cobranca, cnab::TLinhasRetorno& retorno) {
  cobranca.Titulos.Clear();
  cobranca.LayoutArquivo = laCNAB400;
  TRegistro header(cnab::kCaixa400RetornoHeader, retorno.Linha(), retorno.Numero());
  // The whole 19-character text has to match, which refuses both a remittance, which begins with
  // 01REMESSA, and a return for a service other than collection.
  if (header.Texto("identificacao") != "02RETORNO01COBRANCA")
    throw core::Exception(cobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
  if (header.Texto("codigo_banco") != banco.codigo) OutroBanco(banco);
  // Kept aside because the detail table has no company name, and the header is no longer the
  // current line once the details are read.
  const std::string empresa = header.Aparado("nome_empresa");
  cobranca.DataArquivo = header.Data("data_geracao");
  cobranca.NumeroArquivo = header.Inteiro("numero_arquivo");

  return cnab::SemMeioLido(cobranca, [&] {
    cnab::PercorreDetalhes400(retorno, [&] {
      // Built from whatever line is current when PercorreDetalhes400 calls this function, so the
      // body must not move through the file by itself.
      TRegistro r(cnab::kCaixa400RetornoDetalhe, retorno.Linha(), retorno.Numero());
      TbkTitulo t;
      TbkCedente& ced = t.Cedente;
      TbkContaBancaria& conta = ced.ContaBancaria;
      conta.Banco.SetCodigo(banco.codigo);
      ced.Nome = empresa;
      // The detail table has no registration type for the payer, so the type is set to tiOutro and
      // not left to a default.
      t.Sacado.TipoInscricao = tiOutro;
      ced.TipoInscricao = cnab::InscricaoLida400(r.Texto("codigo_inscricao"));
      ced.NumeroCPFCGC = r.Texto("numero_inscricao");
      conta.CodigoAgencia = r.Texto("agencia");
      conta.NumeroConta = r.Texto("conta");
      conta.DigitoConta = r.Texto("dac");
      // Comes from uso_empresa, where GerarRemessa400 wrote the same SeuNumero, so a number longer
      // than the 10 positions of seu_numero can still be matched.
      t.SeuNumero = r.Texto("uso_empresa");
      t.NossoNumero = r.Texto("nosso_numero");
      t.MotivoRejeicaoComando = r.Texto("motivo_rejeicao");
      t.Carteira = r.Texto("carteira");
      // This layout has its own code table, with ranges: 21 and 22 both read as settled, and 99 as
      // a refused registration.
      t.TipoOcorrencia = cnab::OcorrenciaLida(kOcorrencias400, r.Inteiro("ocorrencia"));
      t.ValorDocumento = r.Valor("valor_titulo");
      t.ValorDespesaCobranca = r.Valor("tarifa_cobranca");
      t.ValorIOF = r.Valor("valor_iof");
      t.ValorAbatimento = r.Valor("valor_abatimento");
      t.ValorDesconto = r.Valor("valor_desconto");
      t.ValorMoraJuros = r.Valor("juros_mora");
      t.ValorOutrosCreditos = r.Valor("outros_creditos", true);
      t.DataCredito = r.Data("data_credito");
      t.Sacado.Nome = r.Texto("nome_sacado");
      cobranca.Titulos.Add(t);
    });
  });
}

}  // namespace

// Returns false for a layout without a writer here and leaves remessa as it was. A layout that is
// handled clears the list first, and failures inside it come out as exceptions, not as false.
bool GerarRemessaCaixa(const TBancoArquivo& banco, TbkCobranca& cobranca, core::TStringList& remessa) {
  switch (cobranca.LayoutArquivo) {
    case laCNAB240: GerarRemessa240(banco, cobranca, remessa); return true;
    case laCNAB400: GerarRemessa400(banco, cobranca, remessa); return true;
    default: return false;
  }
}

// The layout is found from the length of the first line, not from cobranca.LayoutArquivo, which
// the chosen reader overwrites.
bool LerRetornoCaixa(const TBancoArquivo& banco, TbkCobranca& cobranca, cnab::TLinhasRetorno& retorno) {
  // This call makes the first line current, and both readers rely on that: they read the header at
  // once without moving. A file without any line stops here.
  if (!retorno.Proxima()) RetornoVazio();
  // The length must be exactly 240 or 400, so a header with trailing blanks cut off, 399 long for
  // example, is refused.
  const int tamanho = static_cast<int>(core::Length(retorno.Linha()));
  if (tamanho == 240) return LerRetorno240(banco, cobranca, retorno);
  if (tamanho == 400) return LerRetorno400(banco, cobranca, retorno);
  // Set before the throw, so a caller that catches the exception finds laOutro and not the layout
  // of an earlier file.
  cobranca.LayoutArquivo = laOutro;
  throw core::Exception("Tamanho de registro inválido: " + std::to_string(tamanho));
}

}  // namespace nf::boletos
