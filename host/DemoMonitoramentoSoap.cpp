// DemoMonitoramentoSoap: company 4, invoice 996 and load list 9201, and the
// local SOAP trip-monitoring service, for a run.
#include "host/DemoMonitoramentoSoap.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/Demo.h"
#include "host/SchemaLoader.h"
#include "peers/MonitoramentoSoapServer.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/net/Http.h"

namespace host {

namespace {

// It is 996 times ten and serves as key in three tables; the copied NF-e item then gets 9960 * 10
// = 99600.
constexpr int kNota = 9960;              // SEQUENCIAL_NOTA_SAIDA and ID_NOTA_FISCAL of 996
// Also the key of the charge kind made for the order, so one bind fills both columns of the order
// row.
constexpr int kPedido = 99201;
constexpr int kTransportadora = 99201;   // the monitored carrier
// Used for the sales region as well as the city: the postal code points at the city, the load list
// at the region.
constexpr int kCidade = 99201;
constexpr const char* kCep = "79000-400";
// The company row and the browser's answer both take the name from here, so the text picked in
// combo_empresas follows the stored one.
constexpr const char* kRazaoSocial = "Frigorífico Monitorado Ltda";
constexpr const char* kUsuario = "demonstracao-ravex";

// Opens a new session as the demo user on each call, and the caller's shared_ptr keeps it open.
// The constructor runs RegisterHostObjects before its first call, so the later sessions of Relata
// and the destructor come after the registration too.
std::shared_ptr<db::Connection> Abre(const std::string& caminho) {
  db::sqlite::EmbeddedOptions eo;
  eo.path = caminho;
  eo.userName = kDemoUser;
  return db::sqlite::OpenEmbedded(eo);
}

// Reads the whole file in binary, so the certificate text is copied byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string Le(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Drops the statement's result, so an insert that copies from a SELECT finding no row passes
// unnoticed here.
void Executa(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds = {}) { s.Execute(sql, binds); }

// The NF-e access key of invoice 996 (company 4 shares the group's tax
// number), with its check digit.
std::string Chave() {
  // The prefix, five digits of number, a 1 and eight digits of number make 43 digits. For 996 the
  // tail is 00996, 1, 00000996, and those last eight are also what the NF-e row stores in
  // SENHA_CHAVE_ACESSO. A number above 99999 would widen the text and shift the positions the loop
  // below relies on.
  char base[64];
  std::snprintf(base, sizeof base, "50260312345678000199550010000%05d1%08d", kNotaMonitoramentoSoap,
                kNotaMonitoramentoSoap);
  std::string chave = base;
  // Modulo 11: the weights run 2 to 9 from the rightmost digit and start again at 2, so index 42
  // weighs 2, index 35 weighs 9 and index 34 weighs 2 again.
  int soma = 0, peso = 2;
  for (int i = 42; i >= 0; --i) {
    soma += (chave[i] - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  // For 996 the sum is 672, the remainder 1 and the result 10, which has no single digit, so the
  // key ends in 0. Remainder 0 gives 11 and ends in 0 the same way.
  int dv = 11 - soma % 11;
  return chave + static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

// Writes the stage's rows, each deleted by its key before it is inserted, so a second run on the
// same database replaces them instead of colliding. Company 1 and the rows numbered 6 of the NF-e,
// its item and the outgoing note must already be there, because the company, its document settings
// and the invoice are copied from them. The service address and the password are stored as given,
// so the service has to have its address by then.
void Prepara(db::Connection& s, const std::string& url, const std::string& senha) {
  const std::vector<db::Bind> e{db::Bind{"E", kEmpresaMonitoramentoSoap}};
  // The company: company 1's data under its own name and postal code.
  Executa(s, "DELETE FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", e);
  // The SELECT supplies everything but the code, name and postal code; the tax number stays
  // company 1's, which is why the access key can be built on a fixed one.
  Executa(s,
          "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, CGC, UF, CIDADE, TIPO_PESSOA, "
          "NOME_FANTASIA, LOGRADOURO, NUMERO, BAIRRO, CODIGO_MUNICIPIO, CEP, TELEFONE, INSCRICAO_ESTADUAL, "
          "REGIME_TRIBUTARIO) SELECT :E, :R, RAMO_ATIVIDADE, CGC, UF, CIDADE, TIPO_PESSOA, NOME_FANTASIA, LOGRADOURO, "
          "NUMERO, BAIRRO, CODIGO_MUNICIPIO, :C, TELEFONE, INSCRICAO_ESTADUAL, REGIME_TRIBUTARIO "
          "FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1",
          {db::Bind{"E", kEmpresaMonitoramentoSoap}, db::Bind{"R", std::string(kRazaoSocial)},
           db::Bind{"C", std::string(kCep)}});
  Executa(s, "DELETE FROM KORVA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :E", e);
  Executa(s, "INSERT INTO KORVA.EMPRESAS_PERMITIDAS (CODIGO_EMPRESA) VALUES (:E)", e);
  // Deleted by postal code, whatever city it pointed at, so that the code leads to this stage's
  // city alone.
  Executa(s, "DELETE FROM KORVA_FIN.CEP WHERE CEP = :C", {db::Bind{"C", std::string(kCep)}});
  Executa(s, "INSERT INTO KORVA_FIN.CEP (CEP, CODIGO_CIDADE) VALUES (:C, :I)",
          {db::Bind{"C", std::string(kCep)}, db::Bind{"I", kCidade}});
  Executa(s, "DELETE FROM KORVA_FIN.CIDADE WHERE CODIGO_CIDADE = :I", {db::Bind{"I", kCidade}});
  Executa(s,
          "INSERT INTO KORVA_FIN.CIDADE (CODIGO_CIDADE, DESCRICAO, NOME, UF, CODIGO_MUNICIPIO_IBGE) "
          "VALUES (:I, 'CAMPO GRANDE', 'CAMPO GRANDE', 'MS', 5002704)",
          {db::Bind{"I", kCidade}});
  Executa(s, "DELETE FROM KORVA_FIN.REGIAO_VENDA WHERE CODIGO_REGIAO_VENDA = :I", {db::Bind{"I", kCidade}});
  Executa(s, "INSERT INTO KORVA_FIN.REGIAO_VENDA (CODIGO_REGIAO_VENDA, DESCRICAO) VALUES (:I, 'Capital')",
          {db::Bind{"I", kCidade}});
  // Its document manager is company 1's (the road's local one).
  Executa(s, "DELETE FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = :E", e);
  // The settings are copied as they stand at this moment: a later change to company 1 does not
  // reach company 4. The two passwords are copied along, so the destructor has to clear them here
  // as well.
  Executa(s,
          "INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_USUARIO, EDOC_GRUPO, EDOC_DELIMITADOR, "
          "EDOC_MOTIVOS_CONTINGENCIA, XML_USUARIO, XML_GRUPO, VERSAO_XML, IDENTIFICACAO_AMBIENTE_NFE, EDOC_HOST, "
          "EDOC_PORTA, EDOC_SENHA, XML_HOST, XML_PORTA, XML_SENHA) SELECT :E, EDOC_USUARIO, EDOC_GRUPO, "
          "EDOC_DELIMITADOR, EDOC_MOTIVOS_CONTINGENCIA, XML_USUARIO, XML_GRUPO, VERSAO_XML, "
          "IDENTIFICACAO_AMBIENTE_NFE, EDOC_HOST, EDOC_PORTA, EDOC_SENHA, XML_HOST, XML_PORTA, XML_SENHA "
          "FROM KORVA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1",
          e);
  // Its sales parameters: NF-e, and the trip send to the SOAP service.
  Executa(s, "DELETE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", e);
  // UTILIZA_MONITORAMENTO_VIAGEM turns the trip send on, and layout R goes with the SOAP service
  // whose address, user and password fill the three WEB_SERVICE columns. The temperature range
  // runs from -18 up to -12.
  Executa(s,
          "INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, UTILIZA_MONITORAMENTO_VIAGEM, "
          "LAYOUT_INTEGRACAO, WEB_SERVICE_URL, WEB_SERVICE_USUARIO, WEB_SERVICE_SENHA, CODIGO_CANCELAMENTO, "
          "TIPO_MONITORAMENTO, TEMPERATURA_MINIMA, TEMPERATURA_MAXIMA, INTEGRA_SAFE_TRACE) "
          "VALUES (:E, 1, 1, 'R', :U, :L, :S, 'CANC', 'CONGELADO', -18, -12, 0)",
          {db::Bind{"E", kEmpresaMonitoramentoSoap}, db::Bind{"U", url}, db::Bind{"L", std::string(kUsuario)},
           db::Bind{"S", senha}});
  // The carrier uses a monitoring system; the load list waits for its trip.
  Executa(s, "DELETE FROM KORVA_VEN.TRANSPORTADORA WHERE ID_TRANSPORTADORA = :T", {db::Bind{"T", kTransportadora}});
  Executa(s,
          "INSERT INTO KORVA_VEN.TRANSPORTADORA (ID_TRANSPORTADORA, ID_ENTIDADE, CGC, RAZAO_SOCIAL, "
          "UTILIZA_SISTEMA_MONITORAMENTO) VALUES (:T, 400, '55666777000188', 'Transportes Monitorados', 1)",
          {db::Bind{"T", kTransportadora}});
  const std::vector<db::Bind> r{db::Bind{"R", kRomaneioMonitoramentoSoap}};
  Executa(s, "DELETE FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R", r);
  // The load list starts at status P with no protocol, so Relata shows a dash for the protocol
  // until one is stored.
  Executa(s,
          "INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, ID_TRANSPORTADORA, PLACA_VEICULO, "
          "CODIGO_REGIAO_VENDA, STATUS_MONITORAMENTO) VALUES (:R, :E, :T, 'DEM0R01', :I, 'P')",
          {db::Bind{"R", kRomaneioMonitoramentoSoap}, db::Bind{"E", kEmpresaMonitoramentoSoap},
           db::Bind{"T", kTransportadora}, db::Bind{"I", kCidade}});
  // Its order is charged by duplicata: the send generates no slip.
  Executa(s, "DELETE FROM KORVA_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = :I", {db::Bind{"I", kPedido}});
  Executa(s,
          "INSERT INTO KORVA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) "
          "VALUES (:I, 'Duplicata', 'CA')",
          {db::Bind{"I", kPedido}});
  Executa(s, "DELETE FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", {db::Bind{"P", kPedido}});
  // :P fills both the order's key and its charge kind, the row inserted just above. The delivery
  // date is tomorrow at midnight, so it lies ahead whenever the demo runs.
  Executa(s,
          "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, "
          "ORDEM_CARREGAMENTO, DATA_ENTREGA, ID_ESPECIE_COBRANCA) VALUES (:P, :E, 3001, :R, 1, TRUNC(SYSDATE) + 1, :P)",
          {db::Bind{"P", kPedido}, db::Bind{"E", kEmpresaMonitoramentoSoap},
           db::Bind{"R", kRomaneioMonitoramentoSoap}});
  // Invoice 996, issued (so its load list has no invoice left in issue and
  // the trip takes it), its NF-e in typing: invoice 997's NF-e, item and
  // note under company 4.
  const std::vector<db::Bind> n{db::Bind{"N", kNota}};
  // The item goes before the NF-e it hangs on, and both before the outgoing note that refers to
  // the NF-e.
  Executa(s, "DELETE FROM KORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :N", n);
  Executa(s, "DELETE FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :N", n);
  Executa(s, "DELETE FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :N", n);
  const std::vector<db::Bind> nota{db::Bind{"N", kNota}, db::Bind{"E", kEmpresaMonitoramentoSoap},
                                   db::Bind{"U", kNotaMonitoramentoSoap}, db::Bind{"C", Chave()}};
  // Only the identity, the dates and the situation are new; the amounts, customer and weights come
  // from NF-e 6. Its carrier is copied too, so the monitored carrier is reached through the load
  // list and not through this row. SYSDATE - 1 / 24 sets the creation one hour before the issue.
  Executa(s,
          "INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_NOTA, NUMERO_DOCUMENTO, SERIE, "
          "ESPECIE, TIPO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ORIGEM, EMITENTE, SEQUENCIAL_NOTA, CHAVE_ACESSO, "
          "ID_MODELO_DOCUMENTO_EFD, SENHA_CHAVE_ACESSO, NATUREZA_OPERACAO, FINALIDADE_EMISSAO, DATA_EMISSAO, "
          "DATA_SAIDA_ENTRADA, DATA_CRIACAO, USUARIO_CRIACAO, ID_ENTIDADE_DEST, CODIGO_CLIENTE, ID_TRANSPORTADORA, "
          "MODALIDADE_FRETE, VALOR_BASE_ICMS, VALOR_ICMS, VALOR_PRODUTOS, VALOR_TOTAL, QUANTIDADE_VOLUMES, "
          "ESPECIE_VOLUMES, PESO_LIQUIDO, PESO_BRUTO, FORMA_PGTO_SEFAZ, UF) "
          "SELECT :N, :E, :U, :U, SERIE, ESPECIE, TIPO_DOCUMENTO, 'D', FORMA_EMISSAO, ORIGEM, EMITENTE, :N, :C, "
          "ID_MODELO_DOCUMENTO_EFD, '00000996', NATUREZA_OPERACAO, FINALIDADE_EMISSAO, SYSDATE, SYSDATE, "
          "SYSDATE - 1 / 24, USUARIO_CRIACAO, ID_ENTIDADE_DEST, CODIGO_CLIENTE, ID_TRANSPORTADORA, MODALIDADE_FRETE, "
          "VALOR_BASE_ICMS, VALOR_ICMS, VALOR_PRODUTOS, VALOR_TOTAL, QUANTIDADE_VOLUMES, ESPECIE_VOLUMES, "
          "PESO_LIQUIDO, PESO_BRUTO, FORMA_PGTO_SEFAZ, UF FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 6",
          nota);
  // The item's key is worked out from the note alone, so every copied row would get 99600: the
  // source NF-e is expected to have a single item.
  Executa(s,
          "INSERT INTO KORVA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CST_ICMS, CPROD_I02, CEAN_I03, "
          "CEANTRIB_I12, XPROD_I04, NCM_I05, CFOP_I08, UCOM_I09, QCOM_I10, VUNCOM_I10A, VPROD_I11, UTRIB_I13, "
          "QTRIB_I14, VUNTRIB_I14A, ORIG_N11, CST_N12, MODBC_N13, VBC_N15, PICMS_N16, VICMS_N17, CST_Q06, CST_S06) "
          "SELECT :N * 10, :N, NUMERO_ITEM, CST_ICMS, CPROD_I02, CEAN_I03, CEANTRIB_I12, XPROD_I04, NCM_I05, "
          "CFOP_I08, UCOM_I09, QCOM_I10, VUNCOM_I10A, VPROD_I11, UTRIB_I13, QTRIB_I14, VUNTRIB_I14A, ORIG_N11, "
          "CST_N12, MODBC_N13, VBC_N15, PICMS_N16, VICMS_N17, CST_Q06, CST_S06 "
          "FROM KORVA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 6",
          {db::Bind{"N", kNota}});
  // This row ties the stage together: :N leads to the NF-e, :P to the order and :R to the load
  // list. Chave() gives the same text on each call, so the key here equals the one on the NF-e.
  Executa(s,
          "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ESPECIE, "
          "DATA_EMISSAO, DATA_SAIDA, SITUACAO, ORIGEM, CODIGO_CLIENTE, CODIGO_INDICE, ID_NOTA_FISCAL, VALOR_TOTAL, "
          "TOTAL_PRODUTOS, PESO_LIQUIDO, PESO_BRUTO, CHAVE_ACESSO_NFE, SEQUENCIAL_CATEGORIA_PEDIDO, "
          "SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) "
          "SELECT :N, :E, :U, SERIE, ESPECIE, TRUNC(SYSDATE), TRUNC(SYSDATE), 'I', ORIGEM, CODIGO_CLIENTE, "
          "CODIGO_INDICE, :N, VALOR_TOTAL, TOTAL_PRODUTOS, PESO_LIQUIDO, PESO_BRUTO, :C, SEQUENCIAL_CATEGORIA_PEDIDO, "
          ":P, :R FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 6",
          {db::Bind{"N", kNota}, db::Bind{"E", kEmpresaMonitoramentoSoap}, db::Bind{"U", kNotaMonitoramentoSoap},
           db::Bind{"C", Chave()}, db::Bind{"P", kPedido}, db::Bind{"R", kRomaneioMonitoramentoSoap}});
}

}  // namespace

// What must last from the constructor to the destructor. The password is made and the service
// constructed together with this object, so the address and certificate file can be asked for
// before the database is touched.
struct DemoMonitoramentoSoap::Estado {
  std::string caminho;
  std::string senha = SenhaDaExecucao();
  // Kept even when empty, since the destructor puts back exactly this value.
  std::string caAnterior;
  std::string pacote;  // the trusted certificates of the run
  // The service's namespace is the one the module registers it under.
  peers::MonitoramentoSoapServer servico{""};
};

// Prepares the database first and changes the process-wide trust last. If an earlier step throws,
// the destructor does not run, but the HTTP settings have not been touched yet.
DemoMonitoramentoSoap::DemoMonitoramentoSoap(const std::string& databasePath) : estado_(std::make_unique<Estado>()) {
  estado_->caminho = databasePath;
  RegisterHostObjects();
  auto s = Abre(databasePath);
  Prepara(*s, estado_->servico.Url(), estado_->senha);
  // The answer is set up before the road starts, so the trip send finds it waiting. It carries
  // 80001 and the load list's number as text, "9201".
  estado_->servico.Reply("ImportarViagem", {peers::MonitoramentoSoapReply::Retorno, 80001,
                                            "Viagem importada com sucesso", std::to_string(kRomaneioMonitoramentoSoap)});
  // One bundle: the authorities trusted so far and the service's.
  estado_->caAnterior = net::DefaultHttpSettings().CAFile;
  // The bundle sits beside the service's own certificate file.
  estado_->pacote = (std::filesystem::path(estado_->servico.CaFile()).parent_path() / "confiaveis.pem").string();
  {
    // The inner block closes the stream, so the bundle is completely written before its path is
    // handed to the HTTP clients.
    std::ofstream f(estado_->pacote, std::ios::binary);
    // The line break keeps the last line of one certificate from running into the first line of
    // the next when the file has none at its end. With no earlier file set, the bundle holds the
    // service's authority alone.
    if (!estado_->caAnterior.empty()) f << Le(estado_->caAnterior) << "\n";
    f << Le(estado_->servico.CaFile());
  }
  // This setting is shared by the whole process. Another object that swaps it in the same manner
  // has to be nested with this one: the last created goes first, or an outdated path is put back.
  net::DefaultHttpSettings().CAFile = estado_->pacote;
}

DemoMonitoramentoSoap::~DemoMonitoramentoSoap() {
  estado_->servico.Stop();
  // Done before the database is opened, so a failure there cannot leave the clients pointing at
  // the run's bundle.
  net::DefaultHttpSettings().CAFile = estado_->caAnterior;
  // An exception leaving a destructor would end the program, so whatever the clean-up throws stops
  // here.
  try {
    auto s = Abre(estado_->caminho);
    // The 4 in both statements is kEmpresaMonitoramentoSoap written out and must change with it.
    // Company 1 keeps its own document-manager passwords.
    s->Execute("UPDATE KORVA_VEN.PARAMETROS SET WEB_SERVICE_SENHA = NULL WHERE CODIGO_EMPRESA = 4");
    s->Execute("UPDATE KORVA_NFE.PARAMETROS SET EDOC_SENHA = NULL, XML_SENHA = NULL WHERE CODIGO_EMPRESA = 4");
  } catch (...) {
    // Nowhere to report it from a destructor; the next run writes its own.
  }
}

std::string DemoMonitoramentoSoap::Url() const { return estado_->servico.Url(); }

// Reads the load list back through a session of its own, so it is meant for after the send. If the
// row is gone it prints nothing.
void DemoMonitoramentoSoap::Relata(std::ostream& out) const {
  auto s = Abre(estado_->caminho);
  std::vector<db::Bind> binds{db::Bind{"R", kRomaneioMonitoramentoSoap}};
  // TO_CHAR comes inside NVL so that the protocol and the dash are both text.
  db::StatementResult r = s->Execute(
      "SELECT NVL(STATUS_MONITORAMENTO, '-') STATUS, NVL(TO_CHAR(PROTOCOLO_ENVIO_MONI), '-') PROTOCOLO "
      "FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
      binds);
  if (r.rows.empty()) return;
  out << "SOAP trip of load list " << kRomaneioMonitoramentoSoap << " (invoice " << kNotaMonitoramentoSoap
      << "): STATUS_MONITORAMENTO " << r.rows[0][0].AsString() << ", PROTOCOLO_ENVIO_MONI "
      << r.rows[0][1].AsString() << "\n";
}

// Extends the first answer, the invoice browser's script of steps, so the list must not be empty.
// The steps go in only when the script ends by leaving the browser; otherwise it stays as it was.
// For example "a;&Sair" becomes "a;combo_empresas=( 04) Frigorífico Monitorado
// Ltda;&Localiza;#1;e&Doc;&Sair".
void AcrescentaRespostasMonitoramentoSoap(std::vector<std::string>& respostas) {
  std::string& navegador = respostas[0];
  const std::string fim = ";&Sair";
  // The length is compared first because the subtraction is unsigned: on a shorter text it would
  // wrap round and compare would throw.
  if (navegador.size() < fim.size() || navegador.compare(navegador.size() - fim.size(), fim.size(), fim) != 0) return;
  // Inserted in front of the closing step, so leaving the browser remains the last thing it does.
  // The 04 is the company's code written out.
  navegador.insert(navegador.size() - fim.size(),
                   std::string(";combo_empresas=( 04) ") + kRazaoSocial + ";&Localiza;#1;e&Doc");
}

}  // namespace host
