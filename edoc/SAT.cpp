// The CF-e SAT client: the PDV's SAT parameters, the CF-e text, the send,
// consult, cancel and print requests to the PDV's SAT manager, and the
// coupon's state write.
#include "edoc/SAT.h"


#include "edoc/ArquivosExportados.h"
#include "edoc/ClienteEDoc.h"
#include "edoc/TX2.h"
#include "edoc/TX2SATSql.h"
#include "edoc/eDocNFCe.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/Format.h"
#include "platform/core/Settings.h"
#include "platform/core/Text.h"
#include "platform/office/Shell.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/TextHelpers.h"

namespace nf::edoc {

// The form shared by all SAT clients, holding their queries and the HTTP component. TUsoFormSAT
// creates and frees it. The TSAT constructors use it without a null test, so a TUsoFormSAT must be
// alive before they run.
TF_SAT* F_SAT = nullptr;

namespace {

// Counts the living TUsoFormSAT objects; the one that brings it back to 0 frees the form.
int clientesSAT = 0;

// A column of the open query's current row; "" without a row or for Null.
std::string Coluna(const db::TDataSet& q, const char* campo) {
  // A closed query or a missing row reads as "", so the constructors can report an absent record
  // with the same messages as an empty parameter.
  if (!q.Active() || q.Eof()) return "";
  return consulta::Texto(q, campo);
}

// The reply cut at each delimiter (the whole reply without one).
std::vector<std::string> Campos(const std::string& retorno, const std::string& d) {
  std::vector<std::string> campos;
  // find with an empty delimiter would match at inicio without moving on, and the loop below would
  // never end.
  if (d.empty()) return {retorno};
  size_t inicio = 0;
  for (;;) {
    size_t p = retorno.find(d, inicio);
    // Empty fields are kept so that positions stay fixed: "a|b||c" cut at "|" gives "a", "b", ""
    // and "c". The reply readers depend on this because they pick fields by index.
    campos.push_back(retorno.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
    if (p == std::string::npos) break;
    inicio = p + d.size();
  }
  return campos;
}

// Where the `n`-th delimiter (1 the first) starts; npos when there are fewer.
size_t Delimitador(const std::string& retorno, const std::string& d, int n) {
  // With "A|B|C" and "|", n = 1 gives 1, n = 2 gives 3 and n = 3 gives npos. An empty delimiter is
  // treated as having no occurrence.
  if (d.empty()) return std::string::npos;
  size_t p = std::string::npos, inicio = 0;
  for (int i = 0; i < n; ++i) {
    p = retorno.find(d, inicio);
    if (p == std::string::npos) return p;
    inicio = p + d.size();
  }
  return p;
}

// The tag query on the point-of-sale connection, opened for the coupon.
void AbreTags(db::TQuery& q, const sqlsat::TConsultaTags& consulta, double idCupom) {
  // The query lives on the shared form and may still be open from an earlier coupon or an
  // interrupted run, so it is closed before its text and parameter change.
  q.Close();
  PreparaPDV(q, consulta.nome, consulta.Sql());
  q.ParamByName("ID_CUPOM").SetAsFloat(idCupom);
  q.Open();
}

}  // namespace

// The settings are read once, at the first call. The reference is to the one shared object, so a
// change made through it reaches the next request, because PreparaRequisicao reads it again each
// time.
TConfiguracaoClienteSAT& ConfiguracaoClienteSAT() {
  static TConfiguracaoClienteSAT configuracao{core::Setting("NF_SAT_CNPJ", "sat_cnpj"),
                                              core::Setting("NF_SAT_GRUPO", "sat_grupo"),
                                              core::Setting("NF_SAT_USUARIO", "sat_usuario"),
                                              core::Setting("NF_SAT_SENHA", "sat_senha")};
  return configuracao;
}

// --- the form ---------------------------------------------------------------------------------

TF_SAT::TF_SAT(ui::TComponent* owner) : ui::TForm(owner) {
  Name = "F_SAT";
  SetCaption("SAT");
  Q_TagsSAT.Name = "Q_TagsSAT";
  Q_TagsSatItem.Name = "Q_TagsSatItem";
  Q_TagsSAT_Soma_Totais.Name = "Q_TagsSAT_Soma_Totais";
  Q_PDV_CUPOM.Name = "Q_PDV_CUPOM";
  Q_TagsRecebCupom.Name = "Q_TagsRecebCupom";
  Q_PARAMETRO_PDV.Name = "Q_PARAMETRO_PDV";
  Q_PDV_CUPOM_DBE.Name = "Q_PDV_CUPOM_DBE";
  IdHTTP1.Request.Accept = "*/*";
  IdHTTP1.Request.ContentLanguage = "pt-br";
  // The timeouts are copied when the form is created; a later change to the configuration does not
  // reach a form that already exists.
  IdHTTP1.ConnectTimeout = ConfiguracaoTemposEDoc().ConexaoMs;
  IdHTTP1.ReadTimeout = ConfiguracaoTemposEDoc().LeituraMs;
  IdHTTP1.OnTrace = nullptr;  // the cookie carries the password: no trace
}

// Writes one "NAME=value" line per field in column order, so the SELECT decides both the tag names
// and their sequence. With columns A = 1, B Null, FIM and C = 2, only "A=1" is written.
void TF_SAT::GerarTags(core::TStringList& arquivo, db::TDataSet& Q_Tags) {
  for (const auto& campo : Q_Tags.Fields()) {
    // Tested before the Null check, so FIM ends the tags whatever its value. Columns placed after
    // it can serve the query without reaching the text.
    if (core::UpperCase(campo->FieldName()) == "FIM") break;
    if (campo->IsNull()) continue;
    arquivo.Add(campo->FieldName() + "=" + core::Trim(JuntaLinhas(ReplaceCaracteres(campo->AsString()))));
  }
}

// The namespace qualifier is required: the plain name would find this member again and recurse
// without end.
std::string TF_SAT::ReplaceCaracteres(const std::string& value) { return nf::edoc::ReplaceCaracteres(value); }

// The last client calls this before the form is freed. A new query on the form needs to be added
// to this list as well.
void TF_SAT::FecharConsultas() {
  for (db::TQuery* q : {&Q_TagsSAT, &Q_TagsSatItem, &Q_TagsSAT_Soma_Totais, &Q_PDV_CUPOM, &Q_TagsRecebCupom,
                        &Q_PARAMETRO_PDV, &Q_PDV_CUPOM_DBE})
    q->Close();
}

// --- the client's life -----------------------------------------------------------------------

TSAT::TUsoFormSAT::TUsoFormSAT() {
  // Created without an owner, so nothing but the destructor below is there to free it.
  if (!F_SAT) F_SAT = new TF_SAT(nullptr);
  ++clientesSAT;
}

TSAT::TUsoFormSAT::~TUsoFormSAT() {
  // Another client may still be using the form: only the last one frees it.
  if (--clientesSAT > 0 || !F_SAT) return;
  F_SAT->FecharConsultas();
  TF_SAT* f = F_SAT;
  // Cleared before Free, so code that runs during the form's destruction sees no form rather than
  // one half torn down, and the next client creates a new one.
  F_SAT = nullptr;
  f->Free();
}

int TSAT::Clientes() { return clientesSAT; }

// Loads the coupon together with its PDV's parameters, copies them into the fields, and only then
// checks them, so the first missing value decides the message. When the coupon has no row
// everything reads as "" and the communication message appears. Despite its name, Q_PDV_CUPOM_DBE
// serves the connection types other than tcDBE; both queries run the same SQL.
TSAT::TSAT(double id_cupom, TTipoConexao tipoConexao) {
  // 2.
  db::TQuery& q = tipoConexao == tcDBE ? F_SAT->Q_PDV_CUPOM : F_SAT->Q_PDV_CUPOM_DBE;
  q.Close();
  if (tipoConexao == tcDBE)
    PreparaPDV(q, "Q_PDV_CUPOM", sqlsat::Q_PDV_CUPOM);
  else
    consulta::Prepara(q, "Q_PDV_CUPOM_DBE", sqlsat::Q_PDV_CUPOM);
  q.ParamByName("ID_CUPOM").SetAsFloat(id_cupom);
  q.Open();
  // 3.
  FPortaSat = Coluna(q, "SAT_PORTA");
  FIpSat = Coluna(q, "SAT_IP");
  // Unlike Coluna, this read has no guard of its own, so the missing row is handled here.
  FSequencialPDV = q.Eof() ? 0 : consulta::Numero(q, "SEQUENCIAL_PDV");
  FNumeroCupom = Coluna(q, "NUMERO_CUPOM");
  FDelimitador = Coluna(q, "SAT_DELIMITADOR");
  FNomeImpressora = Coluna(q, "NFCE_IMPRESSORA");
  FSerie = Coluna(q, "SAT_SERIE");
  FFormaImpressao = Coluna(q, "FORMA_IMPRESSAO");
  const std::string cnpjSoftwareHouse = Coluna(q, "CNPJ_SOFTWARE_HOUSE");
  const std::string versao = Coluna(q, "SAT_VERSAO");
  const std::string modelo = Coluna(q, "SAT_ID_MODELO_DOCUMENTO");
  const std::string assinatura = Coluna(q, "SAT_SIGN_AC");
  const std::string informado = Coluna(q, "INFORMADO_CLIENTE");
  const std::string uf = Coluna(q, "CLI_UF"), municipio = Coluna(q, "CLI_MUNI"), bairro = Coluna(q, "CLI_BAIRRO"),
                    endereco = Coluna(q, "CLI_END");
  // The id is kept twice: the number binds query parameters, the text goes out as IdIntegracao.
  // ConsultarCFeSAT filters by that same text, so changing its format would stop it from finding
  // coupons already sent.
  FIdCupomNumero = id_cupom;
  FIdCupom = core::FloatToStr(id_cupom);
  // 4.
  if (FPortaSat.empty() || FIpSat.empty())
    throw core::Exception(
        "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.");
  if (FDelimitador.empty())
    throw core::Exception(
        "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na "
        "korva_pdv.parametros campo sat_delimitador.");
  if (cnpjSoftwareHouse.empty()) throw core::Exception("O CNPJ da Software House não está parametrizado.");
  if (versao.empty()) throw core::Exception("A versão do SAT utilizado não está parametrizada.");
  if (modelo.empty()) throw core::Exception("O modelo de documento utilizado para o SAT não está parametrizado.");
  if (assinatura.empty()) throw core::Exception("A assinatura do SAT não está parametrizada.");
  // The customer's address is demanded only when the coupon says the customer was identified; an
  // anonymous sale passes without it.
  if (informado == "1") {
    if (uf.empty())
      throw core::Exception(
          "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado.");
    if (municipio.empty())
      throw core::Exception(
          "O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro "
          "do cliente.");
    if (bairro.empty())
      throw core::Exception(
          "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do "
          "cliente.");
    if (endereco.empty())
      throw core::Exception(
          "O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro do "
          "cliente.");
  }
}

// Loads the parameters of a PDV without a coupon: address, series, printer and print form, which
// is what ImprimirCFE works with. It sets neither the coupon id nor the delimiter, so the
// operations that write to a coupon or split a reply need the other constructor.
TSAT::TSAT(double sequencialPDV) {
  db::TQuery& q = F_SAT->Q_PARAMETRO_PDV;
  q.Close();
  PreparaPDV(q, "Q_PARAMETRO_PDV", sqlsat::Q_PARAMETRO_PDV);
  q.ParamByName("SEQUENCIAL_PDV").SetAsFloat(sequencialPDV);
  q.Open();
  FPortaSat = Coluna(q, "SAT_PORTA");
  FIpSat = Coluna(q, "SAT_IP");
  FSequencialPDV = q.Eof() ? 0 : consulta::Numero(q, "SEQUENCIAL_PDV");
  FNomeImpressora = Coluna(q, "NFCE_IMPRESSORA");
  FSerie = Coluna(q, "SAT_SERIE");
  FFormaImpressao = Coluna(q, "FORMA_IMPRESSAO");
  if (FPortaSat.empty() || FIpSat.empty())
    throw core::Exception(
        "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.");
}

TSAT::~TSAT() = default;

// --- requests -------------------------------------------------------------------------------

std::string TSAT::Endereco(const std::string& caminho) const { return "http://" + FIpSat + ":" + FPortaSat + caminho; }

// To be called before each request. The HTTP component is shared between clients, so the headers
// are cleared first; otherwise a cookie line would be added with every call.
void TSAT::PreparaRequisicao() {
  const TConfiguracaoClienteSAT& c = ConfiguracaoClienteSAT();
  F_SAT->IdHTTP1.Request.CustomHeaders.Clear();
  F_SAT->IdHTTP1.Request.CustomHeaders.Add(CookieManager(c.cnpj, c.grupo, c.usuario, c.senha));
}

std::string TSAT::EnderecoArquivoSAT(const std::string& retorno) const {
  const std::string endereco = core::Trim(retorno);
  // The closing slash is part of the comparison: without it, a configured port 80 would also match
  // a reply that names port 8080.
  const std::string prefixo = "http://" + FIpSat + ":" + FPortaSat + "/";
  // Something must follow the prefix, so the bare root is refused. The segment check below runs
  // only while ok holds, because its substr relies on the prefix being present.
  bool ok = endereco.size() > prefixo.size() && endereco.compare(0, prefixo.size(), prefixo) == 0;
  // Leaves only printable ASCII without blanks. The backslash is refused because some clients read
  // it as a slash, and the split below would not see such a segment.
  for (unsigned char c : endereco)
    if (c <= ' ' || c >= 0x7F || c == '\\' || c == '@') ok = false;
  // No "." or ".." segment may climb out of the manager's folders.
  if (ok)
    for (const std::string& segmento : Campos(endereco.substr(prefixo.size()), "/")) {
      // Query and fragment are cut off first, so "..?x" is judged as "..". When neither is
      // present, find_first_of gives npos and the whole segment is kept.
      const std::string caminho = segmento.substr(0, segmento.find_first_of("?#"));
      if (caminho == "." || caminho == "..") ok = false;
    }
  if (!ok) throw core::Exception("Endereço de arquivo inválido retornado pelo SAT: " + retorno);
  return endereco;
}

void TSAT::validarExcecaoSAT(const std::string& retorno) const {
  // The word is searched anywhere in the reply and in any letter case. An empty reply passes, so
  // callers that need content test for that themselves.
  if (!Contem(core::UpperCase(retorno), "EXCEPTION")) return;
  // From the third field on; the whole reply when it has no third field.
  const size_t p = Delimitador(retorno, FDelimitador, 2);
  // With "|" as delimiter, "EXCEPTION|E1|Falha|x" has its second delimiter at 12, and the message
  // becomes " Falha|x".
  throw core::Exception(" " + (p == std::string::npos ? retorno : retorno.substr(p + FDelimitador.size())));
}

// Runs before a reply is split: with the wrong delimiter the whole text would land in the first
// field and the status would read as empty. An empty reply is refused here too.
void TSAT::verificarDelimitador(const std::string& retorno) const {
  if (FDelimitador.empty() || !Contem(retorno, FDelimitador))
    throw core::Exception(
        "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
        "configurado no NeverStop, por favor verifique.");
}

void TSAT::lerRetornoEnvioSAT(const std::string& retorno) {
  verificarDelimitador(retorno);
  std::vector<std::string> campos = Campos(retorno, FDelimitador);
  // Pads a short reply with empty fields, so the indexes below exist and a missing status reads as
  // "" instead of running past the end.
  campos.resize(std::max<size_t>(campos.size(), 3));
  FProtocolo = campos[0];
  FChave = campos[1];
  FStat = campos[2];
  const size_t p = Delimitador(retorno, FDelimitador, 3);
  // The text is taken from the third delimiter on, with that delimiter included: "P|K|06000|Ok"
  // gives "|Ok". Further delimiters inside the description are kept.
  FDescricao = p == std::string::npos ? "" : retorno.substr(p);
}

void TSAT::lerRetornoConsultaSAT(const std::string& retorno) {
  verificarDelimitador(retorno);
  const std::vector<std::string> linhas = LinhasRetorno(retorno);
  // Only the first line is read, although the delimiter check above covers the whole reply.
  // Padding to 10 fields keeps index 9, the description, valid for a short line.
  std::vector<std::string> campos = Campos(linhas.empty() ? "" : linhas.front(), FDelimitador);
  campos.resize(std::max<size_t>(campos.size(), 10));
  FChave = campos[0];
  FStat = campos[2];
  // "yyyy-mm-dd" as day/month/year.
  const std::vector<std::string> data = Campos(campos[4], "-");
  // A date without exactly three parts is kept as it came. atualizarCupomSAT joins this text to
  // FHoraEmissao and parses it, so the order used here must remain one that StrToDateTime accepts.
  FDataEmissao = data.size() == 3 ? data[2] + "/" + data[1] + "/" + data[0] : campos[4];
  FHoraEmissao = campos[5];
  FNumeroCupomConsulta = campos[6];
  // Replaces the number the constructor loaded from the coupon with the one the SAT reports.
  FNumeroCupom = campos[6];
  FDescricao = campos[9];
}

// Here the status is the second field, not the third as in the send reply: "P|07000|Ok" gives
// protocol "P", status "07000" and description "|Ok". The delimiter is not verified, so a reply
// without one becomes the protocol and leaves the status empty, which CancelarCFESAT reports as a
// failed cancellation.
void TSAT::lerRetornoCancelamentoSAT(const std::string& retorno) {
  std::vector<std::string> campos = Campos(retorno, FDelimitador);
  campos.resize(std::max<size_t>(campos.size(), 2));
  FProtocolo = campos[0];
  FStat = campos[1];
  const size_t p = Delimitador(retorno, FDelimitador, 2);
  FDescricao = p == std::string::npos ? "" : retorno.substr(p);
}

// --- the CF-e text ------------------------------------------------------------------------------

void TSAT::GerarTX2Sat(int vExisteCST900, TNFCe& rCFe, db::TDataSet& q_Parametros, ui::TRichEdit* mmFita) {
  (void)vExisteCST900;
  (void)mmFita;
  try {
    core::TStringList linhas;
    // 1.
    linhas.Add("Formato=tx2");
    // This is the key under which ConsultarCFeSAT later asks for the coupon.
    linhas.Add("IdIntegracao=" + FIdCupom);
    linhas.Add("INCLUIR");
    // 2.
    AbreTags(F_SAT->Q_TagsSAT, sqlsat::Q_TagsSAT, FIdCupomNumero);
    if (!F_SAT->Q_TagsSAT.Eof()) F_SAT->GerarTags(linhas, F_SAT->Q_TagsSAT);
    // 3.
    AbreTags(F_SAT->Q_TagsSatItem, sqlsat::Q_TagsSatItem, FIdCupomNumero);
    for (; !F_SAT->Q_TagsSatItem.Eof(); F_SAT->Q_TagsSatItem.Next()) {
      // Each item row gets its own opening and closing line, so the tags of one item cannot run
      // into the next. Payments follow the same pattern below, and a query without rows adds
      // nothing.
      linhas.Add("INCLUIRITEM");
      F_SAT->GerarTags(linhas, F_SAT->Q_TagsSatItem);
      linhas.Add("SALVARITEM");
    }
    // 4.
    AbreTags(F_SAT->Q_TagsRecebCupom, sqlsat::Q_TagsRecebCupom, FIdCupomNumero);
    for (; !F_SAT->Q_TagsRecebCupom.Eof(); F_SAT->Q_TagsRecebCupom.Next()) {
      linhas.Add("INCLUIRPARTE=PAGAMENTO");
      F_SAT->GerarTags(linhas, F_SAT->Q_TagsRecebCupom);
      linhas.Add("SALVARPARTE=PAGAMENTO");
    }
    // 5. and 6.
    const std::string impressora = Coluna(q_Parametros, "NFCE_IMPRESSORA");
    // "E" is the same value ImprimirCFE tests for printing through the manager. Without a printer
    // name the line is left out rather than sent empty.
    if (Coluna(q_Parametros, "FORMA_IMPRESSAO") == "E" && !impressora.empty()) linhas.Add("Impressora=" + impressora);
    linhas.Add("SALVAR");
    F_SAT->Q_TagsSAT.Close();
    F_SAT->Q_TagsSatItem.Close();
    F_SAT->Q_TagsRecebCupom.Close();
    // The text is built in a local list and handed over only when complete, so a failure halfway
    // leaves the caller's rCFe.NFCe as it was.
    rCFe.NFCe = std::move(linhas);
  } catch (const core::EAbort&) {
    // An abort must keep its type; the handler below would turn it into an ordinary error. The
    // same pair of handlers appears in the other methods that wrap their errors.
    throw;
  } catch (const std::exception& e) {
    throw core::Exception(e.what());
  }
}

// --- send, consult, cancel, print -------------------------------------------------------------

TRetornoManager TSAT::enviarCFESat(int vExisteCST900, TNFCe& rCFe, db::TDataSet& q_Parametros,
                                   ui::TRichEdit* mmFita) {
  // The order matters: the text is built, posted and stored on the coupon, then the reply is
  // judged, and only an accepted CF-e is consulted and printed. An error at any of these steps
  // leaves with the common heading added below, so specific exception types such as
  // TRegistroNaoEncontrado do not survive this method.
  try {
    // 1.
    GerarTX2Sat(vExisteCST900, rCFe, q_Parametros, mmFita);
    // One copy serves both the request and the TXT2 column, so the coupon holds the text that was
    // sent.
    const std::string texto = TextoTX2(rCFe.NFCe);
    PreparaRequisicao();
    const std::string retorno = F_SAT->IdHTTP1.Post(Endereco("/ManagerAPIWeb/nfce/envia"), net::UrlEncode(texto),
                                                    "application/x-www-form-urlencoded");
    // Stored before the reply is examined, so the text is on record even when the SAT refuses the
    // CF-e.
    try {
      db::TQuery q;
      PreparaPDV(q, "Q_TX2CupomSAT", "UPDATE KORVA_PDV.CUPOM SET TXT2 = :TXT2 WHERE ID_CUPOM = :ID_CUPOM");
      q.ParamByName("TXT2").SetAsMemo(texto);
      q.ParamByName("ID_CUPOM").SetAsFloat(FIdCupomNumero);
      q.ExecSQL();
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      throw core::Exception("Erro ao atualizar o TX2!\r" + std::string(e.what()));
    }
    // 2. to 5.
    validarExcecaoSAT(retorno);
    // validarExcecaoSAT lets an empty reply through, and lerRetornoEnvioSAT would blame the
    // delimiter for it, so it gets its own message in between.
    if (retorno.empty())
      throw core::Exception("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT");
    lerRetornoEnvioSAT(retorno);
    if (FStat != "06000") throw core::Exception("Problema ao Enviar CFe ao SAT: " + retorno);
    // 6.
    TRetornoManager r = ConsultarCFeSAT();
    // Uses the key as the consult has just read it again. Printing comes last, so a printer or
    // download failure finds the coupon's state already written.
    ImprimirCFE(FChave);
    return r;
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // 7.
    throw core::Exception("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r" +
                          std::string(e.what()));
  }
}

// Asks for the coupon by its id, translates the SAT status and writes the state to the coupon
// before returning, so a consult also updates the database.
TRetornoManager TSAT::ConsultarCFeSAT() {
  // 1.
  PreparaRequisicao();
  const std::string retorno =
      F_SAT->IdHTTP1.Get(Endereco("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=" + FIdCupom));
  if (retorno.empty())
    throw core::Exception("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT");
  // Tested before the general exception check, so a reply that carries both texts still raises the
  // distinct type by which a caller can recognise a coupon the SAT does not know.
  if (Contem(core::UpperCase(retorno), core::UpperCase("Nenhum registro foi encontrado")))
    throw TRegistroNaoEncontrado("O Cupom Consultado não foi encontrado no SAT.");
  // 2.
  validarExcecaoSAT(retorno);
  lerRetornoConsultaSAT(retorno);
  // 3.
  TRetornoManager r;
  r.id_documento = FIdCupomNumero;
  r.retorno_completo = retorno;
  r.numero_documento = FNumeroCupomConsulta;
  r.chaveAcesso = FChave;
  // "06000" becomes state A with code 100, "07000" becomes C with 101. For another status situacao
  // stays as constructed, and atualizarCupomSAT skips the write when it is empty.
  if (FStat == "06000") {
    r.situacao = "A";
    r.codigoRetorno = "100";
    r.descricaoRetorno = "Autorizado o uso da CFe pelo SAT.";
  } else if (FStat == "07000") {
    r.situacao = "C";
    r.codigoRetorno = "101";
    r.descricaoRetorno = "Cancelamento Homologado pelo SAT.";
  }
  // 4.
  atualizarCupomSAT(r.situacao);
  return r;
}

// Relies on the fields filled by lerRetornoConsultaSAT, so it must follow a consult. The block
// writes only when the state changes, so repeating a consult leaves the row alone, and NVL keeps
// an authorization date that is already there.
void TSAT::atualizarCupomSAT(const std::string& situacao) {
  if (situacao.empty()) return;
  try {
    db::TQuery q;
    PreparaPDV(q, "Q_AtualizaCupomSAT",
               "BEGIN\n"
               "  UPDATE KORVA_PDV.CUPOM\n"
               "     SET SITUACAO = :SITUACAO,\n"
               "         CHAVE_ACESSO = :CHAVE_ACESSO,\n"
               "         NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO,\n"
               "         SERIE_NFE = :SERIE_NFE,\n"
               "         DATA_AUTORIZACAO = CASE WHEN :SITUACAO = 'A'\n"
               "                                 THEN NVL(DATA_AUTORIZACAO, :DATA_AUTORIZACAO)\n"
               "                                 ELSE DATA_AUTORIZACAO END\n"
               "   WHERE SITUACAO <> :SITUACAO\n"
               "     AND ID_CUPOM = :ID_CUPOM;\n"
               "  COMMIT;\n"
               "END;");
    q.ParamByName("SITUACAO").SetAsString(situacao);
    q.ParamByName("CHAVE_ACESSO").SetAsString(FChave);
    q.ParamByName("NUMERO_DOCUMENTO").SetAsString(FNumeroCupomConsulta);
    q.ParamByName("SERIE_NFE").SetAsString(FSerie);
    // The date is parsed only for an authorization. A cancellation never uses it, so it binds Null
    // and cannot fail on an unreadable date.
    if (situacao == "A")
      q.ParamByName("DATA_AUTORIZACAO").SetAsDateTime(core::StrToDateTime(FDataEmissao + " " + FHoraEmissao));
    else
      q.ParamByName("DATA_AUTORIZACAO").SetValue(core::Variant::Null());
    q.ParamByName("ID_CUPOM").SetAsFloat(FIdCupomNumero);
    q.ExecSQL();
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw core::Exception("Falha ao atualizar o cupom! " + std::string(e.what()));
  }
}

// Only reports the outcome: the coupon row is not written here, unlike in ConsultarCFeSAT. An
// exception reply throws, but an ordinary refusal comes back as a normal result without state C,
// so the caller must test situacao.
TRetornoManager TSAT::CancelarCFESAT(const std::string& Chave_Acesso, const std::string& justificativa) {
  (void)justificativa;  // the SAT manager takes the key alone
  PreparaRequisicao();
  // One line, encoded as a whole: a key cannot add a field.
  const std::string retorno = F_SAT->IdHTTP1.Post(Endereco("/ManagerAPIWeb/nfce/cancela"),
                                                  net::UrlEncode("chavenota=" + Chave_Acesso),
                                                  "application/x-www-form-urlencoded");
  validarExcecaoSAT(retorno);
  lerRetornoCancelamentoSAT(retorno);
  TRetornoManager r;
  r.id_documento = FIdCupomNumero;
  r.retorno_completo = retorno;
  r.protocoloCancelamento = FProtocolo;
  if (FStat == "07000") {
    r.situacao = "C";
    r.descricaoRetorno = FDescricao;
  } else {
    r.descricaoRetorno = "\r Problema ao Cancelar CFe pelo SAT. \r" + FStat + ": " + FDescricao;
  }
  return r;
}

// Any form other than "E" has the manager produce a PDF, which is downloaded and printed from this
// machine; "E" has the manager print it directly. The result is the manager's raw reply, so in the
// PDF case it is the file's address, not the local path.
std::string TSAT::ImprimirCFE(const std::string& chaveAcesso) {
  PreparaRequisicao();
  const std::string chave = net::UrlEncode(chaveAcesso);
  if (FFormaImpressao != "E") {
    const std::string retorno =
        F_SAT->IdHTTP1.Get(Endereco("/ManagerAPIWeb/nfce/imprime?ChaveNota=" + chave + "&Url=1&ModoImpressao=PDF"));
    // Has to come before the address check, which would otherwise report the SAT's own error
    // message as an invalid file address.
    validarExcecaoSAT(retorno);
    // Only a file of this PDV's SAT manager, into the private folder.
    const std::string endereco = EnderecoArquivoSAT(retorno);
    const std::string destino = ArquivoNaPasta(RetornaPastaTemporaria(), chaveAcesso + ".pdf");
    F_SAT->IdHTTP1.Download(endereco, destino);
    office::ShellPrint(destino);
    return retorno;
  }
  std::string impressora;
  // With no printer configured the parameter is omitted altogether, so the request names none.
  if (!FNomeImpressora.empty()) impressora = "&Impressora=" + net::UrlEncode(FNomeImpressora);
  return F_SAT->IdHTTP1.Get(Endereco("/ManagerAPIWeb/nfce/imprime?ChaveNota=" + chave +
                                     "&Url=0&ModoImpressao=impressora" + impressora + "&quantidade=1"));
}

}  // namespace nf::edoc
