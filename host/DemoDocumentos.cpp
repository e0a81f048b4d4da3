// DemoDocumentos: company 5, invoice 995, its duplicata and its voucher, for
// a run.
#include "host/DemoDocumentos.h"

#include <cstdio>

#include "host/Demo.h"
#include "host/SchemaLoader.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"

namespace host {

namespace {

// Builds a second company with its own invoice, order, receivable and return by copying or
// inserting rows under fixed keys, then switches the duplicata layout for the run. The constructor
// does this after remembering the old layout, Relata reads the result back, and the destructor
// restores the layout but leaves the rows. AcrescentaRespostasDocumentos is separate from the
// object: it extends the scripted answers so that the browser also visits this company's invoice.
constexpr int kNota = 9950;     // SEQUENCIAL_NOTA_SAIDA and ID_NOTA_FISCAL of 995
constexpr int kPedido = 99501;  // its order, its charge species, its receivable, its return
constexpr const char* kRazaoSocial = "Frigorífico Documentos Ltda";

std::shared_ptr<db::Connection> Abre(const std::string& caminho) {
  db::sqlite::EmbeddedOptions eo;
  eo.path = caminho;
  eo.userName = kDemoUser;
  return db::sqlite::OpenEmbedded(eo);
}

void Executa(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds = {}) { s.Execute(sql, binds); }

// The NF-e access key of invoice 995 (company 5 shares the group's tax
// number), with its check digit.
std::string Chave() {
  // The format gives 43 digits: 29 fixed ones, the number in five, a 1, and the number again in
  // eight. For 995 the variable part reads 00995 1 00000995. A wider number would lengthen the key
  // and shift the positions the loop below relies on.
  char base[64];
  std::snprintf(base, sizeof base, "50260312345678000199550010000%05d1%08d", kNotaDocumentos, kNotaDocumentos);
  std::string chave = base;
  int soma = 0, peso = 2;
  // Modulo 11 from the last digit to the first, with weights 2 to 9 that start again at 2. For 995
  // it begins 5x2 + 9x3 + 9x4 and ends at a sum of 667.
  for (int i = 42; i >= 0; --i) {
    soma += (chave[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  // 667 leaves 7 when divided by 11, so the digit is 11 - 7 = 4. Remainders 0 and 1 would give 11
  // and 10, which don't fit in one digit and become 0.
  int dv = 11 - soma % 11;
  return chave + static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

// Rows are deleted by key and written again, so the setup can be repeated. Company 1 and invoice 6
// must already exist: an INSERT from a SELECT that finds nothing adds no row and raises no error.
void Prepara(db::Connection& s) {
  const std::vector<db::Bind> e{db::Bind{"E", kEmpresaDocumentos}};
  // The company: company 1's data under its own name.
  Executa(s, "DELETE FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", e);
  // Only the code and the name are new. The tax number is company 1's, which is why the access key
  // can use the group's number.
  Executa(s,
          "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, CGC, UF, CIDADE, TIPO_PESSOA, "
          "NOME_FANTASIA, LOGRADOURO, NUMERO, BAIRRO, CODIGO_MUNICIPIO, CEP, TELEFONE, INSCRICAO_ESTADUAL, "
          "REGIME_TRIBUTARIO) SELECT :E, :R, RAMO_ATIVIDADE, CGC, UF, CIDADE, TIPO_PESSOA, NOME_FANTASIA, LOGRADOURO, "
          "NUMERO, BAIRRO, CODIGO_MUNICIPIO, CEP, TELEFONE, INSCRICAO_ESTADUAL, REGIME_TRIBUTARIO "
          "FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1",
          {db::Bind{"E", kEmpresaDocumentos}, db::Bind{"R", std::string(kRazaoSocial)}});
  Executa(s, "DELETE FROM KORVA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :E", e);
  Executa(s, "INSERT INTO KORVA.EMPRESAS_PERMITIDAS (CODIGO_EMPRESA) VALUES (:E)", e);
  // Its document manager is company 1's (the road's local one).
  Executa(s, "DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = :E", e);
  // Hosts, ports and credentials are copied as they are at this moment, so company 1's parameters
  // must be complete before this runs.
  Executa(s,
          "INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_USUARIO, EDOC_GRUPO, EDOC_DELIMITADOR, "
          "EDOC_MOTIVOS_CONTINGENCIA, XML_USUARIO, XML_GRUPO, VERSAO_XML, IDENTIFICACAO_AMBIENTE_NFE, EDOC_HOST, "
          "EDOC_PORTA, EDOC_SENHA, XML_HOST, XML_PORTA, XML_SENHA) SELECT :E, EDOC_USUARIO, EDOC_GRUPO, "
          "EDOC_DELIMITADOR, EDOC_MOTIVOS_CONTINGENCIA, XML_USUARIO, XML_GRUPO, VERSAO_XML, "
          "IDENTIFICACAO_AMBIENTE_NFE, EDOC_HOST, EDOC_PORTA, EDOC_SENHA, XML_HOST, XML_PORTA, XML_SENHA "
          "FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1",
          e);
  Executa(s, "DELETE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", e);
  Executa(s,
          "INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, UTILIZA_MONITORAMENTO_VIAGEM, "
          "INTEGRA_SAFE_TRACE, IMPRIME_CANHOTO_PENDENTE_FAT, CANHOTO_PENDENTE_DIAS) VALUES (:E, 1, 0, 0, 1, 3)",
          e);
  // The order and its receivable are charged by duplicata; the species
  // prints the original due date.
  const std::vector<db::Bind> p{db::Bind{"P", kPedido}};
  Executa(s, "DELETE FROM KORVA_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :P", p);
  Executa(s,
          "INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, IMPRESSAO_VENCIMENTO_FAT) "
          "VALUES (:P, 'Duplicata', 'CA', 'O')",
          p);
  Executa(s, "DELETE FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", p);
  // :P fills both the order's key and its charge species, which share the number 99501. The
  // species is written first, so the order refers to a row that exists.
  Executa(s,
          "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA) "
          "VALUES (:P, :E, 3001, :P)",
          {db::Bind{"P", kPedido}, db::Bind{"E", kEmpresaDocumentos}});
  // Invoice 995 in typing: invoice 997's NF-e, item and note under company 5.
  const std::vector<db::Bind> n{db::Bind{"N", kNota}};
  Executa(s, "DELETE FROM KORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :N", n);
  Executa(s, "DELETE FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :N", n);
  Executa(s, "DELETE FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :N", n);
  // Identity, number, key, state and dates are replaced, and the rest, such as client, freight,
  // values and weights, comes from invoice 6. The creation time is set an hour back (1 / 24 of a
  // day), so it comes before the issue time. The access password repeats the eight digits that
  // close the key's number part.
  Executa(s,
          "INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_NOTA, NUMERO_DOCUMENTO, SERIE, "
          "ESPECIE, TIPO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ORIGEM, EMITENTE, SEQUENCIAL_NOTA, CHAVE_ACESSO, "
          "ID_MODELO_DOCUMENTO_EFD, SENHA_CHAVE_ACESSO, NATUREZA_OPERACAO, FINALIDADE_EMISSAO, DATA_EMISSAO, "
          "DATA_SAIDA_ENTRADA, DATA_CRIACAO, USUARIO_CRIACAO, ID_ENTIDADE_DEST, CODIGO_CLIENTE, ID_TRANSPORTADORA, "
          "MODALIDADE_FRETE, VALOR_BASE_ICMS, VALOR_ICMS, VALOR_PRODUTOS, VALOR_TOTAL, QUANTIDADE_VOLUMES, "
          "ESPECIE_VOLUMES, PESO_LIQUIDO, PESO_BRUTO, FORMA_PGTO_SEFAZ, UF) "
          "SELECT :N, :E, :U, :U, SERIE, ESPECIE, TIPO_DOCUMENTO, 'D', FORMA_EMISSAO, ORIGEM, EMITENTE, :N, :C, "
          "ID_MODELO_DOCUMENTO_EFD, '00000995', NATUREZA_OPERACAO, FINALIDADE_EMISSAO, SYSDATE, SYSDATE, "
          "SYSDATE - 1 / 24, USUARIO_CRIACAO, ID_ENTIDADE_DEST, CODIGO_CLIENTE, ID_TRANSPORTADORA, MODALIDADE_FRETE, "
          "VALOR_BASE_ICMS, VALOR_ICMS, VALOR_PRODUTOS, VALOR_TOTAL, QUANTIDADE_VOLUMES, ESPECIE_VOLUMES, "
          "PESO_LIQUIDO, PESO_BRUTO, FORMA_PGTO_SEFAZ, UF FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 6",
          {db::Bind{"N", kNota}, db::Bind{"E", kEmpresaDocumentos}, db::Bind{"U", kNotaDocumentos},
           db::Bind{"C", Chave()}});
  // Each copied item gets the ID 9950 x 10 = 99500, which suits a source invoice with a single
  // item. Values are copied unchanged, so they still add up to the totals copied with the invoice.
  Executa(s,
          "INSERT INTO KORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CST_ICMS, CPROD_I02, CEAN_I03, "
          "CEANTRIB_I12, XPROD_I04, NCM_I05, CFOP_I08, UCOM_I09, QCOM_I10, VUNCOM_I10A, VPROD_I11, UTRIB_I13, "
          "QTRIB_I14, VUNTRIB_I14A, ORIG_N11, CST_N12, MODBC_N13, VBC_N15, PICMS_N16, VICMS_N17, CST_Q06, CST_S06) "
          "SELECT :N * 10, :N, NUMERO_ITEM, CST_ICMS, CPROD_I02, CEAN_I03, CEANTRIB_I12, XPROD_I04, NCM_I05, "
          "CFOP_I08, UCOM_I09, QCOM_I10, VUNCOM_I10A, VPROD_I11, UTRIB_I13, QTRIB_I14, VUNTRIB_I14A, ORIG_N11, "
          "CST_N12, MODBC_N13, VBC_N15, PICMS_N16, VICMS_N17, CST_Q06, CST_S06 "
          "FROM KORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 6",
          n);
  // The outgoing note must carry the same key and NF-e ID as the row above. Here it also gains the
  // order, which ties the invoice to the duplicata species.
  Executa(s,
          "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, "
          "DATA_EMISSAO, DATA_SAIDA, SITUACAO, ORIGEM, CODIGO_CLIENTE, CODIGO_INDICE, ID_NOTA_FISCAL, VALOR_TOTAL, "
          "TOTAL_PRODUTOS, PESO_LIQUIDO, PESO_BRUTO, CHAVE_ACESSO_NFE, SEQUENCIAL_CATEGORIA_PEDIDO, "
          "SEQUENCIAL_PEDIDO) "
          "SELECT :N, :E, :U, SERIE, ESPECIE, TRUNC(SYSDATE), TRUNC(SYSDATE), 'G', ORIGEM, CODIGO_CLIENTE, "
          "CODIGO_INDICE, :N, VALOR_TOTAL, TOTAL_PRODUTOS, PESO_LIQUIDO, PESO_BRUTO, :C, SEQUENCIAL_CATEGORIA_PEDIDO, "
          ":P FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 6",
          {db::Bind{"N", kNota}, db::Bind{"E", kEmpresaDocumentos}, db::Bind{"U", kNotaDocumentos},
           db::Bind{"C", Chave()}, db::Bind{"P", kPedido}});
  // Its receivable, due in 30 days (first due in 28).
  Executa(s, "DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :P", p);
  Executa(s, "DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :P", p);
  // The two due dates differ on purpose: the species prints the original one, so the duplicata
  // should show day 28 and not day 30. Equal dates would hide which one was used.
  Executa(s,
          "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NOTA_SAIDA, VALOR, "
          "DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, DATA_EMISSAO, NUMERO_TITULO, CODIGO_CLIENTE, "
          "ID_ESPECIE_COBRANCA) VALUES (:P, :E, :N, 1500.5, TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 28, "
          "TRUNC(SYSDATE), '995/1', 3001, :P)",
          {db::Bind{"P", kPedido}, db::Bind{"E", kEmpresaDocumentos}, db::Bind{"N", kNota}});
  // Ties the receivable to both the order and the note, so it can be found from either.
  Executa(s,
          "INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, "
          "SEQUENCIAL_NOTA_SAIDA) VALUES (:P, :P, :N)",
          {db::Bind{"P", kPedido}, db::Bind{"N", kNota}});
  // A return of the client's, credited on 995: its voucher.
  Executa(s, "DELETE FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = :P", p);
  Executa(s, "DELETE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :P", p);
  // The client's return has its own incoming note, dated five days back, whose total equals the
  // voucher's value.
  Executa(s,
          "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NUMERO_NOTA, SERIE, "
          "DATA_EMISSAO, VALOR_TOTAL) VALUES (:P, :E, 4321, '1', TRUNC(SYSDATE) - 5, 180.75)",
          {db::Bind{"P", kPedido}, db::Bind{"E", kEmpresaDocumentos}});
  // The voucher is worth 180.75 and is stored as not yet used. ID_NOTA_FISCAL points at the new
  // invoice, which is how the voucher belongs to it.
  Executa(s,
          "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_EMPRESA, "
          "SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL, CODIGO_CLIENTE, DATA_OCORRENCIA, OPCAO_DEVOLUCAO, "
          "VOUCHER_UTILIZADO, VALOR_VOUCHER, MOTIVO) VALUES (:P, :E, :P, :N, 3001, TRUNC(SYSDATE) - 5, 'C', 0, "
          "180.75, 'Avaria no transporte')",
          {db::Bind{"P", kPedido}, db::Bind{"E", kEmpresaDocumentos}, db::Bind{"N", kNota}});
}

}  // namespace

// The layout is changed by the last statement. If an earlier step throws, the destructor won't
// run, but there is then nothing to restore.
DemoDocumentos::DemoDocumentos(const std::string& databasePath) : caminho_(databasePath) {
  RegisterHostObjects();
  auto s = Abre(databasePath);
  std::vector<db::Bind> nenhum;
  db::StatementResult r = s->Execute("SELECT IMPRIME_DUPLICATA FROM KORVA.CONFIG_KORVA", nenhum);
  // The old layout must be read before the update overwrites it. A null layout or an empty table
  // leaves the member empty.
  if (!r.rows.empty() && !r.rows[0][0].IsNull()) layoutAnterior_ = r.rows[0][0].AsString();
  Prepara(*s);
  // The slip form's own duplicata report, for this run.
  s->Execute("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_DUPLICATA = 'PADRAO'", nenhum);
}

DemoDocumentos::~DemoDocumentos() {
  try {
    auto s = Abre(caminho_);
    // An empty saved layout is written back as NULL, which is what it was read from, so the column
    // isn't left holding an empty string.
    std::vector<db::Bind> b{
        db::Bind{"L", layoutAnterior_.empty() ? core::Variant::Null() : core::Variant(layoutAnterior_)}};
    s->Execute("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_DUPLICATA = :L", b);
  } catch (...) {
    // Nowhere to report it from a destructor; the next run sets it again.
  }
}

void DemoDocumentos::Relata(std::ostream& out) const {
  auto s = Abre(caminho_);
  std::vector<db::Bind> b{db::Bind{"N", kNota}, db::Bind{"P", kPedido}};
  // The three tables are not joined to each other; each is picked by its own key, giving one
  // combined row. If one of the three rows is missing, the result is empty and nothing is printed.
  db::StatementResult r = s->Execute(
      "SELECT NF.SITUACAO, T.NUMERO_TITULO, T.VALOR, TO_CHAR(T.DATA_VENCIMENTO_ORIGINAL, 'DD/MM/YYYY'), "
      "B.VALOR_VOUCHER FROM KORVA_NFE.NOTA_FISCAL NF, KORVA_FIN.TITULO_RECEBER T, "
      "KORVA_VEN.BOLETIM_OCORRENCIA_DEV B WHERE NF.ID_NOTA_FISCAL = :N AND T.SEQUENCIAL_TITULO_RECEBER = :P "
      "AND B.ID_BOLETIM_OCORRENCIA_DEV = :P",
      b);
  if (r.rows.empty()) return;
  const auto& l = r.rows[0];
  out << "Documents of invoice " << kNotaDocumentos << " (state " << l[0].AsString() << "): duplicata "
      << l[1].AsString() << " of " << l[2].AsString() << " due " << l[3].AsString() << ", return voucher of "
      << l[4].AsString() << "\n";
}

// Expects at least one entry, the browser's script, in respostas[0]. The reference to it must not
// be used after a push_back, which may move the vector's elements, so the script is edited first.
void AcrescentaRespostasDocumentos(std::vector<std::string>& respostas) {
  std::string& navegador = respostas[0];
  const std::string fim = ";&Sair";
  // A script that doesn't end by leaving the browser is left as it is, and no other answers are
  // added, because the new steps would have no known place to go.
  if (navegador.size() < fim.size() || navegador.compare(navegador.size() - fim.size(), fim.size(), fim) != 0) return;
  // 995's manager is the next one the browser opens.
  int gerenciadores = 0;
  // Counts the managers the script already opens, before the new one is inserted. With two "e&Doc"
  // steps the new manager is the third, so its answers go under F_eDoc#3.
  for (size_t p = navegador.find("e&Doc"); p != std::string::npos; p = navegador.find("e&Doc", p + 1)) ++gerenciadores;
  // The new steps go just before the final exit: choose the company, search, take the first row
  // and open its manager. Appended after the exit, they would come too late.
  navegador.insert(navegador.size() - fim.size(),
                   std::string(";combo_empresas=( 05) ") + kRazaoSocial + ";&Localiza;#1;e&Doc");
  respostas.push_back("F_eDoc#" + std::to_string(gerenciadores + 1) + "=Envia;Documentos;&Sair");
  // The duplicata and the voucher are previewed.
  respostas.push_back("F_Preview=&Sair");
}

}  // namespace host
