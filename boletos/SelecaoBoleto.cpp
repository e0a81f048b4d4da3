/*
 * Builds the SQL of the boleto selection from small tables of fragments, so that the two texts
 * share what they have in common. MontaColunas pairs the inner select's aliases with their
 * sources, MontaDiferencas holds what a mark becomes in either text, and kInterno and kExterno are
 * the frames. TextoSelecaoBoleto resolves the marks in the column sources, drops a column that
 * comes out empty, joins the others into kInterno and puts kExterno in front. Both tables are
 * built at first use and only read afterwards. The marks are plain text, so one used in a source
 * must be spelled exactly as in the differences, or Aplica raises.
 */
#include "boletos/SelecaoBoleto.h"

#include "platform/core/Exceptions.h"

namespace nf::boletos {

namespace {

// Aliases of the inner select: T the receivable, C its customer, E its
// charge species, CA the species' wallet at the bank, EMP its company, B its
// bank, CC the bank's default account, CT the receivable's own account, CTC
// its correspondent account, ECT the company of its own account, IC the
// customer's instruction, NS and P its outgoing invoice and order.

// "The account": the receivable's own, else the bank's default.
std::string Conta(const std::string& coluna) {
  // DECODE treats two nulls as equal, which a plain comparison would not. For CIP this gives
  // DECODE(T.SEQUENCIAL_CONTA_CORRENTE, NULL, CC.CIP, CT.CIP). The choice hangs on the
  // receivable's key and not on the column, so a null in its own account stays null and does not
  // fall back to the default account.
  return "DECODE(T.SEQUENCIAL_CONTA_CORRENTE, NULL, CC." + coluna + ", CT." + coluna + ")";
}

// The correspondent account when there is one, else the account.
std::string ContaOuCorrespondente(const std::string& coluna) {
  // The choice hangs on the correspondent's key alone: a null column in that account stays null
  // unless the caller wraps the result in NVL, as SACADOR_AVALISTA_CNPJ does.
  return "DECODE(T.SEQ_CONTA_CORRESPONDENTE, NULL, " + Conta(coluna) + ", CTC." + coluna + ")";
}

// The billing address's column when the customer has one, else the main one.
std::string Cobranca(const std::string& cobranca, const std::string& principal) {
  // The mark becomes an expression that yields 1 or 0 for the whole address. District, postal code
  // and street therefore switch together, and a billing address without a postal code gives a null
  // instead of borrowing the main one.
  return "DECODE({COBRANCA}, 1, C." + cobranca + ", C." + principal + ")";
}

// Still carries the {COBRANCA} mark, so it may only go into texts that pass through Aplica. It is
// initialised at program start, so the column table must not be asked for during the static
// initialisation of another source file.
const std::string kCepCobranca = Cobranca("CEP_COBRANCA", "CEP");

// A scalar subquery: a postal code that is not registered gives null and keeps the receivable,
// where a join would drop it. The code is compared as it is stored on the customer.
std::string CidadeDoCep(const std::string& coluna) {
  return "(SELECT CID." + coluna + " FROM KORVA_FIN.CEP CP, KORVA_FIN.CIDADE CID WHERE CP.CEP = " + kCepCobranca +
         " AND CID.CODIGO_CIDADE = CP.CODIGO_CIDADE)";
}

// The document number chosen by the bank: the order's, the invoice's or the
// receivable's own.
std::string NumeroPorBanco(const std::string& pedido, const std::string& nota) {
  // Both arguments must be character expressions, because Oracle takes the type of a DECODE from
  // its first result; with a number there, a NUMERO_TITULO holding letters would raise. A bank set
  // to 'P' or 'N' gets null when there is no order or invoice, since the receivable's own number
  // serves only the other settings, null included.
  return "DECODE(B.NUMERO_DOCUMENTO_BOLETO, 'P', " + pedido + ", 'N', " + nota + ", T.NUMERO_TITULO)";
}

// MIN keeps the subquery to one row however many relations there are, and gives null when there
// are none. TO_CHAR stands outside it on purpose: on a numeric column 9 comes before 10, while as
// text '10' would come first.
std::string PrimeiroRelacionado(const std::string& valor, const std::string& tabela, const std::string& juncao) {
  return "(SELECT TO_CHAR(MIN(" + valor + ")) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R1, " + tabela +
         " WHERE R1.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND " + juncao + ")";
}

// Concatenation skips nulls but keeps the separators, so a company that the outer join did not
// find gives ",  -  - /" and not null. A caller that needs a fallback must therefore test a column
// of the company, not this result.
std::string EnderecoEmpresa(const std::string& a) {
  return a + ".LOGRADOURO || ', ' || " + a + ".NUMERO || ' - ' || " + a + ".BAIRRO || ' - ' || " + a +
         ".CIDADE || '/' || " + a + ".UF";
}

// Also never null, for the same reason, which is why COMPLEMENTO_CEDENTE decides on ECT.CEP.
std::string ComplementoEmpresa(const std::string& a) {
  return a + ".CEP || ' - ' || " + a + ".CIDADE || '/' || " + a + ".UF";
}

// Picks the account by the same rule as Conta, the receivable's own before the bank's default, but
// looks it up in the charging parameters. It refers to T and B, so it is valid only inside the
// inner select, and it gives null when the account has no parameters.
std::string ParametroCobranca(const std::string& coluna) {
  return "(SELECT PC." + coluna +
         " FROM KORVA_FIN.PARAMETROS_COBRANCA PC WHERE PC.SEQUENCIAL_CONTA_CORRENTE = "
         "NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE))";
}

// Both variants of the invoice join use this list. While CRITERIO-01 is on, the rows under the key
// must be there before the query opens, as an empty list selects nothing.
const char* const kChave9 = "(SELECT CI.NUMERO FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 9)";

// The aliases are a contract checked only at run time: kExterno computes from several of them, and
// the homologation key reads its values by these names. Since the inner select is DISTINCT, a new
// column whose value varies between joined rows splits a receivable into more rows.
std::vector<TColunaSelecaoBoleto> MontaColunas() {
  const char* const titulo = "the receivable";
  const char* const especie = "the species";
  const char* const conta = "the account";
  std::vector<TColunaSelecaoBoleto> c;
  // The names are string literals, so keeping the bare pointer in coluna is sound; a name built at
  // run time would leave it dangling.
  for (const char* col : {"SEQUENCIAL_TITULO_RECEBER", "DATA_EMISSAO", "NUMERO_TITULO_BANCO", "DESCONTO",
                          "DATA_DESCONTO", "MORA_DIARIA", "SEQ_CONTA_CORRESPONDENTE", "BANCO_CORRESPONDENTE",
                          "SUPPLIER_CODIGO_AUTORIZACAO"})
    c.push_back({col, std::string("T.") + col, titulo});
  c.push_back({"EMPRESA_LOCAL", "T.CODIGO_EMPRESA_LOCAL", titulo});
  c.push_back({"SITUACAO_APROVACAO", "NVL(T.SITUACAO_APROVACAO, 'A')", "the receivable's approval, 'A' when null"});
  // Takes the number from the invoice and order joined to this row, so it depends on the aliases
  // NS and P that {NOTA_FROM} brings in.
  c.push_back({"NUMERO_TITULO", NumeroPorBanco("TO_CHAR(P.NUMERO_PEDIDO)", "TO_CHAR(NS.NOTA_SAIDA)"),
               "the order's, the invoice's or the receivable's number, by the bank"});
  // Looks over the receivable's relations instead of the joined row. With an 'N' bank and a
  // receivable related to invoices 120 and 125, both selected, the two rows have NUMERO_TITULO 120
  // and 125 but the same NUMERO_DOCUMENTO, 120.
  c.push_back({"NUMERO_DOCUMENTO",
               NumeroPorBanco(PrimeiroRelacionado("P1.NUMERO_PEDIDO", "KORVA_VEN.PEDIDO P1",
                                                  "P1.SEQUENCIAL_PEDIDO = R1.SEQUENCIAL_PEDIDO"),
                              PrimeiroRelacionado("N1.NOTA_SAIDA", "KORVA_MAT.NOTA_SAIDA N1",
                                                  "N1.SEQUENCIAL_NOTA_SAIDA = R1.SEQUENCIAL_NOTA_SAIDA")),
               "the same choice over the first related order or invoice"});
  // Any setting but 'O', null included, takes the current due date. The DDMMYY column uses this
  // expression directly, so the value option does not move it.
  const std::string vencimento =
      "DECODE(E.IMPRESSAO_VENCIMENTO_FAT, 'O', T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)";
  // The outer query derives the protest date and the Julian due date from this alias, so value
  // option 2 moves them as well.
  c.push_back({"DATA_VENCIMENTO", "DECODE(:OPCAO_VALOR, 2, :DATA_BASE, " + vencimento + ")",
               "DATA_BASE for value option 2, else the original or the current due date"});
  c.push_back({"DATA_VENCIMENTO_HSBC", "TO_CHAR(" + vencimento + ", 'DDMMYY')", "the due date as DDMMYY"});
  // The open value is taken at today's date when the receivable's index is 1 or null, and at
  // DATA_BASE for another index. A null option matches neither 0 nor 1 and so gives the updated
  // value. The final NVL turns a missing amount into 0, and the outer VALOR_DESCONTO is worked out
  // on this result.
  c.push_back({"VALOR",
               "NVL(DECODE(:OPCAO_VALOR, 0, T.VALOR, 1, KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO("
               "T.SEQUENCIAL_TITULO_RECEBER, DECODE(NVL(T.CODIGO_INDICE, 1), 1, TRUNC(SYSDATE), :DATA_BASE)), "
               "KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE)), 0)",
               "by the value option: the value, the open value, the updated value"});
  // Always on the face value, whatever the value option chose for VALOR: 1234.56 at 2 percent is
  // 24.6912, rounded to 24.69. The rate is the receivable's own, while the MULTA column below
  // holds the species' rate.
  c.push_back({"VALOR_MULTA", "ROUND(T.VALOR * T.MULTA / 100, 2)", "the receivable's fine on its value"});
  for (const char* col : {"MULTA", "PERCENTUAL_MORA_DIARIA", "VALOR_MINIMO_BOLETO", "TAXA_ADICIONAL",
                          "IMPRESSAO_VENCIMENTO_FAT", "ID_ESPECIE_COBRANCA"})
    c.push_back({col, std::string("E.") + col, especie});
  // The defaults here and in the next two columns also enter the homologation key. Changing one
  // alters the key of the species that hold null there, and their homologated accounts would then
  // show a divergence.
  c.push_back({"NAO_EMITE_BOLETO_FATURAMENTO", "NVL(E.NAO_EMITE_BOLETO_FATURAMENTO, 0)", especie});
  c.push_back({"TIPO_IDENTIFICADOR_BOLETO", "NVL(E.TIPO_IDENTIFICADOR_BOLETO, 4)", especie});
  c.push_back({"COBRANCA_REGISTRADA", "NVL(E.COBRANCA_REGISTRADA, 1)", especie});
  c.push_back({"CARTEIRA", "E.CARTEIRA", "the species' wallet code"});
  // The wallet is outer joined by code and bank, so these are null when the bank does not have the
  // wallet; CARTEIRA comes from the species and is kept even then.
  for (const char* col : {"CARTEIRA_IMPRESSAO", "ESPECIE_BOLETO", "DIAS_PROTESTO"})
    c.push_back({col, std::string("CA.") + col, "the wallet"});
  c.push_back({"TIPO_COBRANCA_CARTEIRA", "NVL(CA.TIPO_COBRANCA, 0)", "the wallet"});
  // A fraction, not a percentage: a rate of 0.2 gives 0.002. PERCENTUAL_MORA_DIARIA above stays in
  // percent.
  c.push_back({"MORA", "DECODE(C.UTILIZA_MORA_DIARIA, 1, C.PERCENTUAL_MORA_DIARIA, E.PERCENTUAL_MORA_DIARIA) / 100",
               "the customer's or the species' daily interest"});
  c.push_back({"RAZAO_SOCIAL", "C.RAZAO_SOCIAL", "the customer"});
  c.push_back({"NOME_CLIENTE", "C.NOME", "the customer"});
  c.push_back({"TIPO_INSCRICAO", "C.TIPO_PESSOA", "the customer"});
  c.push_back({"CODIGO_CLIENTE", "C.CODIGO_CLIENTE", "the customer"});
  // The Laser text removes dots, slashes and hyphens, so '12.3/4-5' becomes '12345'; the Avulso
  // text keeps the stored form.
  c.push_back({"CNPJ_CLIENTE", "{CNPJ_CLIENTE}", "the customer's tax number"});
  // What counts as a billing address differs. Laser looks at street and number together after
  // trimming, so blanks do not count and a number alone does; Avulso looks only at whether the
  // street is null.
  c.push_back({"ENDERECO",
               "DECODE({COBRANCA}, 1, C.ENDERECO_COBRANCA || ', ' || C.NUMERO_COBRANCA, C.ENDERECO || ', ' || "
               "C.NUMERO)",
               "the billing address, else the main one"});
  c.push_back({"BAIRRO", Cobranca("BAIRRO_COBRANCA", "BAIRRO"), "the billing address, else the main one"});
  c.push_back({"CEP", "KORVA.SO_NUMERO(" + kCepCobranca + ")", "the billing address, else the main one"});
  c.push_back({"CIDADE", CidadeDoCep("NOME"), "the city of that postal code"});
  c.push_back({"UF", CidadeDoCep("UF"), "the city of that postal code"});
  c.push_back({"CODIGO_REPRESENTANTE", "{REPRESENTANTE}", "the representative"});
  c.push_back({"CODIGO_CLIENTE_REPRESENTANTE", "C.CODIGO_CLIENTE || '/' || {REPRESENTANTE}",
               "the customer and the representative"});
  c.push_back({"CODIGO_EMPRESA", "EMP.CODIGO_EMPRESA", "the company"});
  c.push_back({"CNPJ", "EMP.CGC", "the company"});
  c.push_back({"NOME_EMPRESA", "EMP.RAZAO_SOCIAL", "the company"});
  c.push_back({"EMAIL_FINANCEIRO", "EMP.EMAIL_FINANCEIRO", "the company"});
  c.push_back({"CODIGO_BANCO", "B.CODIGO_BANCO", "the bank"});
  c.push_back({"NUMERO_DOCUMENTO_BOLETO", "B.NUMERO_DOCUMENTO_BOLETO", "the bank"});
  c.push_back({"LOCAL_PAGAMENTO",
               "DECODE(T.SEQ_CONTA_CORRESPONDENTE, NULL, B.LOCAL_PAGAMENTO, (SELECT BC.LOCAL_PAGAMENTO FROM "
               "KORVA_FIN.BANCO BC WHERE BC.CODIGO_BANCO = T.BANCO_CORRESPONDENTE))",
               "the correspondent's bank or the receivable's bank"});
  for (const char* col : {"NOME_CEDENTE", "NOME_BENEFICIARIO", "IMPRIME_ENDERECO_CEDENTE", "USO_BANCO_COBRANCA",
                          "IMPRIME_DIGITO_VERIFICADOR", "NOSSO_NUMERO_REGRA_PADRAO", "ACEITE_COBRANCA",
                          "CODIGO_EMPRESA_BANCO", "IDENTIFICACAO_EMPRESA_COBRANCA", "LINHA_DIGITAVEL_RECIB_PAGADOR",
                          "UTILIZA_COBREBEMX", "NOSSO_NUMERO_INI", "NOSSO_NUMERO_FIM", "PREFIXO_BOLETO",
                          "QUANTIDADE_RESTA_MSG", "FLAG_MENSAGEM"})
    c.push_back({col, Conta(col), conta});
  // Despite the alias, this is the receivable's own account when it has one. The homologation
  // check uses it to find its row when there is no correspondent account.
  c.push_back({"SEQ_CONTA_CORRENTE_DEFAULT", Conta("SEQUENCIAL_CONTA_CORRENTE"), conta});
  c.push_back({"CONTA_CORRENTE_DEFAULT", Conta("NUMERO_CONTA"), conta});
  c.push_back({"DIGITO_CONTA_CORRENTE_DEFAULT", Conta("DIGITO_CONTA"), conta});
  c.push_back({"TIPO_CONTA", Conta("ID_TIPO_CONTA"), conta});
  c.push_back({"CIP", "NVL(" + Conta("CIP") + ", '000')", conta});
  // Code and digit use the same test so that they stay a pair; kExterno joins the two before
  // formatting them.
  c.push_back({"CODIGO_CEDENTE", "DECODE(B.TIPO_NUMERACAO_BOLETO, 'B', B.CODIGO_EMPRESA_BANCO, " +
                                     Conta("CODIGO_CEDENTE") + ")",
               "the bank's code when the bank numbers, else the account's"});
  c.push_back({"DIGITO_CEDENTE", "DECODE(B.TIPO_NUMERACAO_BOLETO, 'B', B.DIGITO_EMPRESA_BANCO, " +
                                     Conta("DIGITO_CEDENTE") + ")",
               "the bank's digit when the bank numbers, else the account's"});
  // The flag goes through Conta like the address parts, so both belong to the same account. When
  // it is not 1, Laser prefers the company of the receivable's own account and Avulso goes
  // straight to the receivable's company.
  c.push_back({"ENDERECO_CEDENTE",
               "DECODE(" + Conta("IMPRIME_ENDERECO_CEDENTE") + ", 1, " + Conta("ENDERECO") + " || ', ' || " +
                   Conta("NUMERO") + " || ' - ' || " + Conta("BAIRRO") + " || ' - ' || " + Conta("CIDADE") +
                   " || '/' || " + Conta("UF") + " || ' - ' || " + Conta("CEP") + ", {ENDERECO_EMPRESA})",
               "the account's address, else a company's"});
  c.push_back({"COMPLEMENTO_CEDENTE",
               "DECODE(ECT.CEP, NULL, " + ComplementoEmpresa("EMP") + ", " + ComplementoEmpresa("ECT") + ")",
               "CEP, city and UF of the account's company, else of the receivable's"});
  c.push_back({"IMPRIME_SACADOR_AVALISTA", ContaOuCorrespondente("IMPRIME_SACADOR_AVALISTA"),
               "the correspondent account, else the account"});
  c.push_back({"SACADOR_AVALISTA", ContaOuCorrespondente("SACADOR_AVALISTA"),
               "the correspondent account, else the account"});
  c.push_back({"SACADOR_AVALISTA_CNPJ", "NVL(" + ContaOuCorrespondente("SACADOR_AVALISTA_CNPJ") + ", EMP.CGC)",
               "the correspondent account, else the account, else the company"});
  // The 'B' covers only the branch without a correspondent; a null in the correspondent account
  // stays null.
  c.push_back({"BOLETO_RESPONSABILIDADE",
               "DECODE(T.SEQ_CONTA_CORRESPONDENTE, NULL, NVL(" + Conta("BOLETO_RESPONSABILIDADE") +
                   ", 'B'), CTC.BOLETO_RESPONSABILIDADE)",
               "the correspondent account, else the account ('B' when null)"});
  c.push_back({"CODIGO_CONVENIO_PAGAMENTO", "CT.CODIGO_CONVENIO_PAGAMENTO", "the receivable's own account"});
  c.push_back({"OPERACAO_DAYCOVAL", "{OPERACAO_DAYCOVAL}", "bank 707's operation"});
  c.push_back({"CODIGO_CEDENTE_DAYCOVAL", "{CODIGO_CEDENTE_DAYCOVAL}", "bank 707's beneficiary code"});
  c.push_back({"DIGITO_CEDENTE_DAYCOVAL", "{DIGITO_CEDENTE_DAYCOVAL}", "bank 707's beneficiary digit"});
  // Adds up text amounts: blanks go, a point becomes a comma and null counts as 0, so TO_NUMBER
  // needs a session whose decimal separator is the comma. Type 'S' subtracts: '10.50' of another
  // type and '3' of type 'S' give 7.5. The outer NVL covers a receivable without such
  // instructions, whose SUM is null. Only the Laser text leaves out instructions the bank is set
  // not to receive.
  c.push_back({"DESCONTO_ABATIMENTO",
               "NVL((SELECT SUM(DECODE(ICB.TIPO_MODIFICACAO, 'S', -1, 1) * "
               "TO_NUMBER(NVL(REPLACE(REPLACE(IT.COMPLEMENTO, ' ', ''), '.', ','), '0'))) "
               "FROM KORVA_FIN.INSTRUCAO_TITULO IT, KORVA_FIN.INSTRUCAO_COBRANCA ICB "
               "WHERE IT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
               "AND ICB.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA "
               "AND ICB.CAMPO_MODIFICACAO = 'A' AND ICB.TIPO_COMPLEMENTO = 'N'{NAO_ENVIAR}), 0)",
               "the abatement instructions of the receivable"});
  c.push_back({"PARCELA", "{PARCELA}", "KORVA_FIN.PARCELA of the receivable"});
  c.push_back({"NOTA_SAIDA", "NS.NOTA_SAIDA", "the invoice"});
  c.push_back({"SEQUENCIAL_NOTA_SAIDA", "NS.SEQUENCIAL_NOTA_SAIDA", "the invoice"});
  c.push_back({"ENDERECO_BAIRRO_CLIENTE", "C.ENDERECO || ', ' || C.NUMERO || ' - ' || C.BAIRRO",
               "the customer's street, number and district"});
  c.push_back({"CEP_CIDADE_CLIENTE", "'CEP: ' || " + kCepCobranca + " || ' - ' || " + CidadeDoCep("NOME"),
               "the billing CEP and city"});
  // One space and not an empty text, which Oracle would return as null.
  c.push_back({"INSTRUCAO", "' '", "a blank"});
  c.push_back({"OBSERVACAO_ESPECIE", "' '", "a blank"});
  c.push_back({"COMPLEMENTO", "IC.COMPLEMENTO", "the customer's instruction"});
  // The source is empty in the Avulso text, so that query has no such field and a reader must know
  // which text is open before asking for it.
  c.push_back({"TIPO_IMPRESSAO_PLUGBOLETO", "{TIPO_IMPRESSAO_PLUGBOLETO}", "the bank's default account"});
  return c;
}

// In an entry the Laser text comes first and the Avulso text second; swapping them still compiles.
// Aplica works down the table once, so a text that itself contains a mark needs that mark's entry
// further down.
std::vector<TDiferencaSelecaoBoleto> MontaDiferencas() {
  // Laser reaches the invoice through the order: a relation without an invoice matches any invoice
  // of its order. The outer join keeps receivables without an invoice while CRITERIO-01 is off.
  // Switched on, the IS NOT NULL part removes them, so the block's two halves, in the view and in
  // the WHERE, must be switched together.
  const char* const nota = "invoice of a receivable";
  // Avulso joins the invoice named in the relation itself, so a receivable without one is left out
  // even with CRITERIO-01 off. Likewise the bank is an outer join only in Laser, where "(+)" fills
  // the {BANCO} mark.
  return {
      {nota, "{NOTA_FROM}",
       "       (SELECT NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, NS.SEQUENCIAL_PEDIDO, R.SEQUENCIAL_TITULO_RECEBER\n"
       "          FROM KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.PEDIDO PN, KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
       "         WHERE PN.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
       "           AND R.SEQUENCIAL_PEDIDO = PN.SEQUENCIAL_PEDIDO\n"
       "           AND NVL(R.SEQUENCIAL_NOTA_SAIDA, NS.SEQUENCIAL_NOTA_SAIDA) = NS.SEQUENCIAL_NOTA_SAIDA\n"
       "           /*CRITERIO-01(I)*/\n"
       "           AND NS.SEQUENCIAL_NOTA_SAIDA IN " +
           std::string(kChave9) +
           "\n"
           "           /*CRITERIO-01(F)*/\n"
           "       ) NS,\n"
           "       KORVA_VEN.PEDIDO P",
       "       KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R,\n"
       "       KORVA_MAT.NOTA_SAIDA NS,\n"
       "       KORVA_VEN.PEDIDO P"},
      {nota, "{NOTA_WHERE}",
       "   AND NS.SEQUENCIAL_TITULO_RECEBER(+) = T.SEQUENCIAL_TITULO_RECEBER\n"
       "   AND P.SEQUENCIAL_PEDIDO(+) = NS.SEQUENCIAL_PEDIDO\n"
       "   /*CRITERIO-01(I)*/\n"
       "   AND NS.SEQUENCIAL_NOTA_SAIDA IS NOT NULL\n"
       "   /*CRITERIO-01(F)*/",
       "   AND R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
       "   AND NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
       "   AND P.SEQUENCIAL_PEDIDO(+) = NS.SEQUENCIAL_PEDIDO\n"
       "   /*CRITERIO-01(I)*/\n"
       "   AND NS.SEQUENCIAL_NOTA_SAIDA IN " +
           std::string(kChave9) +
           "\n"
           "   /*CRITERIO-01(F)*/"},
      {"bank", "{BANCO}", "(+)", ""},
      {"representative", "{REPRESENTANTE}", "P.CODIGO_REPRESENTANTE", "T.CODIGO_REPRESENTANTE"},
      {"customer tax number", "{CNPJ_CLIENTE}", "REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', '')",
       "C.CGC"},
      {"billing address used", "{COBRANCA}", "DECODE(TRIM(C.ENDERECO_COBRANCA || C.NUMERO_COBRANCA), NULL, 0, 1)",
       "DECODE(C.ENDERECO_COBRANCA, NULL, 0, 1)"},
      {"beneficiary address fallback", "{ENDERECO_EMPRESA}",
       "DECODE(ECT.CODIGO_EMPRESA, NULL, " + EnderecoEmpresa("EMP") + ", " + EnderecoEmpresa("ECT") + ")",
       EnderecoEmpresa("EMP")},
      {"DESCONTO_ABATIMENTO", "{NAO_ENVIAR}",
       " AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.INSTRUCAO_BANCO IB WHERE IB.ID_INSTRUCAO_COBRANCA = "
       "ICB.ID_INSTRUCAO_COBRANCA AND IB.CODIGO_BANCO = T.CODIGO_BANCO AND IB.NAO_ENVIAR = 1)",
       ""},
      {"PARCELA", "{PARCELA}",
       "DECODE(T.CODIGO_BANCO, 756, '001', (SELECT PA.PARCELA FROM KORVA_FIN.PARCELA PA WHERE "
       "PA.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER))",
       "(SELECT PA.PARCELA FROM KORVA_FIN.PARCELA PA WHERE PA.SEQUENCIAL_TITULO_RECEBER = "
       "T.SEQUENCIAL_TITULO_RECEBER)"},
      {"bank 707 columns", "{OPERACAO_DAYCOVAL}", "CT.OPERACAO_DAYCOVAL", ParametroCobranca("OPERACAO")},
      {"bank 707 columns", "{CODIGO_CEDENTE_DAYCOVAL}", Conta("CODIGO_CEDENTE"), ParametroCobranca("CODIGO_CEDENTE")},
      {"bank 707 columns", "{DIGITO_CEDENTE_DAYCOVAL}", Conta("DIGITO_CEDENTE"), ParametroCobranca("DIGITO_CEDENTE")},
      {"TIPO_IMPRESSAO_PLUGBOLETO", "{TIPO_IMPRESSAO_PLUGBOLETO}", "NVL(CC.TIPO_IMPRESSAO_PLUGBOLETO, 0)", ""},
  };
}

// Species, customer and company are inner joins and must exist; the accounts, the wallet and the
// instruction may be missing. DISTINCT folds the repeats the joins bring, but a customer with two
// different instruction texts still gives two rows. The CRITERIO comments are the markers by which
// the blocks are switched and must keep their exact form.
const char* const kInterno =
    "  FROM (SELECT /*PRG# 9070*/ DISTINCT\n"
    "{COLUNAS}\n"
    "  FROM KORVA_FIN.TITULO_RECEBER T,\n"
    "       KORVA_FIN.CLIENTE C,\n"
    "       KORVA_FIN.ESPECIE_COBRANCA E,\n"
    "       KORVA_FIN.CARTEIRA CA,\n"
    "       KORVA_FIS.EMPRESA EMP,\n"
    "       KORVA_FIN.BANCO B,\n"
    "       KORVA_FIN.CONTA_CORRENTE CC,\n"
    "       KORVA_FIN.CONTA_CORRENTE CT,\n"
    "       KORVA_FIN.CONTA_CORRENTE CTC,\n"
    "       KORVA_FIS.EMPRESA ECT,\n"
    "       KORVA_FIN.INSTRUCAO_CLIENTE IC,\n"
    "{NOTA_FROM}\n"
    " WHERE E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
    "   AND E.TIPO = 'CO'\n"
    "   AND T.DATA_BAIXA IS NULL\n"
    "   AND C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    "   AND CA.CARTEIRA(+) = E.CARTEIRA\n"
    "   AND CA.CODIGO_BANCO(+) = T.CODIGO_BANCO\n"
    "   AND EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "   AND B.CODIGO_BANCO{BANCO} = T.CODIGO_BANCO\n"
    "   AND CC.SEQUENCIAL_CONTA_CORRENTE(+) = B.SEQUENCIAL_CONTA_CORRENTE\n"
    "   AND CT.SEQUENCIAL_CONTA_CORRENTE(+) = T.SEQUENCIAL_CONTA_CORRENTE\n"
    "   AND CTC.SEQUENCIAL_CONTA_CORRENTE(+) = T.SEQ_CONTA_CORRESPONDENTE\n"
    "   AND ECT.CODIGO_EMPRESA(+) = CT.CODIGO_EMPRESA\n"
    "   AND IC.CODIGO_CLIENTE(+) = T.CODIGO_CLIENTE\n"
    "{NOTA_WHERE}\n"
    "   /*CRITERIO-00(I)*/\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT CI.NUMERO FROM KORVA.CLAUSULA_IN CI WHERE CI.CHAVE = 10)\n"
    "   /*CRITERIO-00(F)*/\n"
    "       ) T";

// Here T is the inner result, not the receivable table, so only its aliases can be used. The
// protest date exists only for a positive number of days; null, zero and negative give NULL. The
// Julian form is the day of the year plus the year's last digit: the first of February of a year
// ending in 4 gives 0324. The text ends in a line break because kInterno follows with FROM.
const char* const kExterno =
    "SELECT T.*,\n"
    "       DECODE(SIGN(NVL(T.DIAS_PROTESTO, 0)), 1, TO_CHAR(T.DATA_VENCIMENTO + T.DIAS_PROTESTO, 'DD/MM/RRRR'),"
    " NULL) DATA_PROTESTO,\n"
    "       ROUND(T.VALOR * T.DESCONTO / 100, 2) VALOR_DESCONTO,\n"
    "       TO_CHAR(T.DATA_VENCIMENTO, 'DDD') || SUBSTR(TO_CHAR(T.DATA_VENCIMENTO, 'YYYY'), 4, 1)"
    " VENCIMENTO_JULIANO,\n"
    "       KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(T.CODIGO_BANCO, T.CODIGO_CEDENTE || T.DIGITO_CEDENTE)"
    " CODIGO_CEDENTE_FORMATADO\n";

// Replaces each occurrence of the mark. The mark must not be empty, since an empty one is found
// everywhere and the loop would not end.
std::string Troca(std::string texto, const std::string& marca, const std::string& valor) {
  // The search goes on after the inserted text, so a value that contains its own mark cannot make
  // the loop run forever.
  for (size_t p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p + valor.size()))
    texto.replace(p, marca.size(), valor);
  return texto;
}

std::string Aplica(std::string texto, TTextoSelecaoBoleto qual) {
  for (const TDiferencaSelecaoBoleto& d : DiferencasSelecaoBoleto())
    texto = Troca(std::move(texto), d.marca, qual == TTextoSelecaoBoleto::Laser ? d.laser : d.avulso);
  // A brace left over means a mark with no entry in the table. Raising here keeps a broken
  // statement from the database, and the message quotes up to 30 characters from the brace. It
  // follows that no fragment may use a literal brace.
  if (texto.find('{') != std::string::npos)
    throw core::EInternalError("marca sem diferença na seleção de boletos: " + texto.substr(texto.find('{'), 30));
  return texto;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers.
const std::vector<TColunaSelecaoBoleto>& ColunasSelecaoBoleto() {
  static const std::vector<TColunaSelecaoBoleto> colunas = MontaColunas();
  return colunas;
}

const std::vector<TDiferencaSelecaoBoleto>& DiferencasSelecaoBoleto() {
  static const std::vector<TDiferencaSelecaoBoleto> diferencas = MontaDiferencas();
  return diferencas;
}

std::string TextoSelecaoBoleto(TTextoSelecaoBoleto qual) {
  std::string colunas;
  for (const TColunaSelecaoBoleto& c : ColunasSelecaoBoleto()) {
    std::string fonte = Aplica(c.fonte, qual);
    // Happens for TIPO_IMPRESSAO_PLUGBOLETO in the Avulso text. The alias must go along with the
    // source, or a bare name would stand in the select.
    if (fonte.empty()) continue;
    // The comma goes before a column and not after it, so a skipped column cannot leave one
    // hanging in front of FROM.
    if (!colunas.empty()) colunas += ",\n";
    colunas += "       " + fonte + " " + c.coluna;
  }
  // {COLUNAS} has no entry among the differences, so it must be filled before Aplica runs, which
  // would otherwise raise on it.
  return Aplica(kExterno, qual) + Aplica(Troca(kInterno, "{COLUNAS}", colunas), qual);
}

}  // namespace nf::boletos
