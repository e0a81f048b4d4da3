// The module's general database routines (see Library.h).
#include "runtime/Library.h"

#include <cctype>

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"

namespace nf {

// Reads and writes the shared database through short-lived local queries: each routine fills one
// with consulta::Prepara, binds its values, runs it and hands back a plain value. Table, column
// and sequence names cannot be bound, so routines that take them from the caller pass them through
// ValidaIdentificador before building the SQL text. Two parts work without a statement of their
// own: the block switcher rewrites SQL text in memory, and RegistroAlterado inspects a dataset the
// caller has open. GravaLogAuditoria builds on the lookups and on this flag, which starts false
// and is only read here.
bool GridEntradaCriado = false;

// One pass over the characters, with partStart true at the beginning and again after a dot.
// "KORVA.EMPRESA" passes; "1A", ".A", "A..B" and "A.B.C" are refused inside the loop, and ""
// before it.
bool IdentificadorValido(const std::string& name) {
  if (name.empty()) return false;
  int dots = 0;
  bool partStart = true;
  for (char ch : name) {
    // std::isalnum and std::isalpha are undefined for negative values, which a plain char holding
    // an accented byte can have.
    auto c = static_cast<unsigned char>(ch);
    if (c == '.') {
      // A dot needs a non-empty part before it, and ++dots exceeds 1 at the second dot, so at most
      // schema plus name gets through.
      if (partStart || ++dots > 1) return false;
      partStart = true;
      continue;
    }
    bool ok = std::isalnum(c) || c == '_' || c == '$' || c == '#';
    if (!ok) return false;
    // Oracle names start with a letter.
    if (partStart && !std::isalpha(c)) return false;
    partStart = false;
  }
  // Still true only when the text ended in a dot, as in "KORVA.", where the second part is
  // missing.
  return !partStart;
}

// Callers run this before concatenating a name into a statement. The refused text is quoted in the
// message, so an empty name shows as ''.
void ValidaIdentificador(const std::string& name) {
  if (!IdentificadorValido(name)) throw core::EDatabaseError("Nome inválido para o comando SQL: '" + name + "'");
}

// --- Site configuration and lookups ---------------------------------------

core::Variant RetornaConfiguracao(const std::string& coluna) {
  ValidaIdentificador(coluna);
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"SELECT " + coluna + " FROM KORVA.CONFIG_KORVA"});
  return consulta::Valor(q, coluna);
}

core::Variant RetornaValorCampo(const std::string& tabela, const std::string& coluna,
                                const std::string& colunaChave, const std::string& condicao,
                                const core::Variant& valorChave) {
  // All three names become SQL text, so each is checked before the query is even created.
  ValidaIdentificador(tabela);
  ValidaIdentificador(coluna);
  ValidaIdentificador(colunaChave);
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"SELECT " + coluna + " FROM " + tabela + " WHERE " + colunaChave + " = :1"});
  // The parentheses keep an OR inside condicao from widening the search: without them "A = 1 OR B
  // = 2" would also return rows with another key.
  if (!condicao.empty()) q.SQL.Add("AND (" + condicao + ")");
  q.ParamByName("1").SetAsString(core::VarToStr(valorChave));
  q.Open();
  if (q.IsEmpty()) return core::Variant::Null();
  // Read by position, because a qualified coluna such as "T.NOME" comes back from the database
  // under the name NOME alone.
  return q.Fields()[0].Value();
}

// NEXTVAL advances the sequence, so every successful call uses up a number, and a later rollback
// does not give it back. Call it only when the value will be used.
double ProximoValorSequencia(const std::string& sequencia) {
  // Trimmed outside the try because the handler needs the same name for its message.
  std::string nome = core::Trim(sequencia);
  try {
    ValidaIdentificador(nome);
    db::TQuery q;
    consulta::Prepara(q, "Q_Temp", {"SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL"});
    q.Open();
    return q.FieldByName("SEQUENCIAL").AsFloat();
  } catch (const core::Exception&) {
    throw core::Exception("Sequence " + nome + " não existe!");
  }
}

// ExibeNotasFiscais compares this value with the workstation clock before it opens the browser
// modally.
core::TDateTime RetornaDataServidor() {
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"SELECT SYSDATE \"Data\" FROM DUAL"});
  q.Open();
  return q.FieldByName("Data").AsDateTime();
}

core::Variant RetornaEmpresa() {
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"});
  q.Open();
  return core::Variant(static_cast<int>(q.FieldByName("EMPRESA").AsInteger()));
}

std::string RetornaUsuario() {
  db::TQuery q;
  // USER is a reserved word in Oracle, so it can serve as a column alias only in quotes.
  consulta::Prepara(q, "Q_Temp", {"select user \"USER\" from dual"});
  q.Open();
  return q.FieldByName("USER").AsString();
}

std::string RetornaNomeEmpresa(double empresa) {
  if (empresa <= 0) return "<Todas>";
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
  q.ParamByName("empresa").SetAsFloat(empresa);
  q.Open();
  if (q.IsEmpty()) return "";
  return core::UpperCase(q.FieldByName("NOME").AsString());
}

namespace {
// Looks only at the leading signature: "BM" for BMP, the eight-byte PNG header, or FF D8 FF for
// JPEG. The rest of the picture is not decoded, so a truncated image still passes. Each length
// test comes before the bytes it protects are read.
bool PictureBytes(const std::string& b) {
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return true;
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return true;
  // Where char is signed the byte FF reads as -1 and would never equal 0xFF, hence the casts.
  return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
         static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF;
}
}  // namespace

// A missing logo must not stop the caller, so a core::Exception from preparing, opening or reading
// ends in nullopt like an absent logo. Callers cannot tell the two apart.
std::optional<std::string> RetornaLogotipoEmpresa() {
  try {
    db::TQuery q;
    consulta::Prepara(q, "Q_Temp", {"SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA",
                                    " WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"});
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    core::Variant v = q.FieldByName("LOGOTIPO").Value();
    if (v.IsNullOrEmpty()) return std::nullopt;
    // A logo that is not a picture cannot be loaded: treated as none.
    if (!PictureBytes(v.RawText())) return std::nullopt;
    return v.RawText();
  } catch (const core::Exception&) {
    return std::nullopt;
  }
}

std::string RetornaRamoAtividade(double empresa) {
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"SELECT RAMO_ATIVIDADE FROM KORVA_FIS.EMPRESA ",
                                  " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA "});
  q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
  q.Open();
  if (q.IsEmpty()) return "";
  return q.FieldByName("RAMO_ATIVIDADE").AsString();
}

std::string RetornaNomeInstalacao() {
  db::TQuery q;
  // min() without GROUP BY yields exactly one row, even from an empty table, so there is no
  // IsEmpty test. With several rows the alphabetically first name wins.
  consulta::Prepara(q, "Q_Temp", {"select UPPER(min(name)) NAME from KORVA.parameters"});
  q.Open();
  return q.FieldByName("NAME").AsString();
}

std::string TraduzMensagemPacote(const std::string& mensagem) {
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"select korva.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual"});
  q.ParamByName("mensagem").SetAsString(mensagem);
  q.Open();
  std::string texto = q.FieldByName("mensagem").AsString();
  // Trimming serves only the blank test; a translated text is returned with its spaces as the
  // database gave it.
  return core::Trim(texto).empty() ? mensagem : texto;
}

bool VerificaPermissao(const std::string&, const std::string&) { return true; }

void VerificaPermissaoFaturarCTe() {
  db::TQuery q;
  // The nvl makes an unset permission count as granted, so an existing employee is refused only
  // when the column holds 0.
  consulta::Prepara(q, "Q_Temp", {"Select nvl(cte_permitir_faturar,1) cte_permitir_faturar",
                                  "  from korva_rh.funcionario",
                                  " where username = TRIM(User) "});
  q.Open();
  // No employee row reads as 0: refused.
  if (q.FieldByName("cte_permitir_faturar").AsInteger() == 0) {
    ui::MessageDlg("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba "
                   "\"Permissões\" sub-aba \"CTe\". Por Favor Verifique!",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    core::Abort();
  }
}

bool VerificaHomologacaoBoleto(const std::string& conta, bool avisa, double sequencialContaCorrente,
                               double idEspecieCobranca) {
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"select hb.versao_patch",
                                  ",  nvl(hb.homologado,0)homologado",
                                  ",  hb.chave_boleto",
                                  "from korva_fin.homologacao_boleto hb",
                                  "where hb.id_especie_cobranca = :id_especie_cobranca",
                                  "and hb.sequencial_conta_corrente = :sequencial_conta_corrente"});
  q.ParamByName("id_especie_cobranca").SetAsFloat(idEspecieCobranca);
  q.ParamByName("sequencial_conta_corrente").SetAsFloat(sequencialContaCorrente);
  if (consulta::Existe(q)) return true;
  // avisa decides only whether the user sees the message; the result is false either way, so the
  // caller still has to test it. The kind is shown with five digits, 7 as 00007.
  if (avisa)
    ui::MessageBoxFlags("ATENÇÃO: Não está homologada a impressão de boleto para a conta " + conta +
                            ", espécie de cobrança " + core::FormatFloat("00000", idEspecieCobranca) +
                            "  e não será possível a emissão do boleto, por favor, contacte o "
                            "administrador do sistema!",
                        ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONWARNING);
  return false;
}

bool ExisteRecursoIntegracao(const std::string& nomeApi, const std::string& nomeRecurso) {
  db::TQuery q;
  // The resource name must match completely, ignoring case, while nomeApi may appear anywhere in
  // the API's name: "frete" finds "API FRETE SUL". An API without a url does not count as
  // available.
  consulta::Prepara(q, "Q_Temp", {"select 1",
                                  " from korva_mat.integracao_api     ia",
                                  " ,    korva_mat.integracao_recurso ir",
                                  "where upper(ir.nome_recurso) = upper(:NomeRecurso)",
                                  "  and ir.id_integracao_api   = ia.id_integracao_api",
                                  "  and upper(ia.nome)         like ('%'||upper(:nomeApi)||'%')",
                                  "  and ia.url                 is not null"});
  q.ParamByName("NomeRecurso").SetAsString(nomeRecurso);
  q.ParamByName("nomeApi").SetAsString(nomeApi);
  return consulta::Existe(q);
}

std::string RegiaoUfCliente(double codigoCliente) {
  std::string uf;
  {
    db::TQuery q;
    consulta::Prepara(q, "Q_Temp", {"Select uf from Korva_Fin.Cliente  where codigo_cliente = :codigo_cliente "});
    q.ParamByName("codigo_cliente").SetAsFloat(codigoCliente);
    q.Open();
    uf = q.FieldByName("uf").AsString();
  }
  // A customer with a blank state has no region, so the second lookup is skipped. The inner scope
  // above has already released the first query by now.
  if (core::Trim(uf).empty()) return "";
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"Select codigo_regiao_uf   from korva_mat.estado  where uf = :uf "});
  q.ParamByName("uf").SetAsString(uf);
  q.Open();
  return q.FieldByName("codigo_regiao_uf").AsString();
}

// Two conditions must hold: the table flags the code as tributacao_monofasica, and its last two
// digits are in a fixed list. Flagging a new code in the table is therefore not enough when its
// ending is not listed below.
bool SituacaoTributariaMonofasica(const std::string& codigo) {
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"select st.tributacao_monofasica   from korva_fis.situacao_tributaria st  where "
      "nvl(st.tributacao_monofasica,0) = 1    and st.codigo_situacao_tributaria   = "
      ":codigo_situacao_tributaria"});
  q.ParamByName("codigo_situacao_tributaria").SetAsString(codigo);
  if (!consulta::Existe(q)) return false;
  // Codes shorter than three characters are refused even when the table flags them.
  if (core::Length(codigo) < 3) return false;
  // Takes the last two characters: for "061" the copy starts at position 2 and gives 61, which is
  // accepted; "060" gives 60 and is not. A non-numeric ending becomes 0, which is not in the list.
  int fim = core::StrToIntDef(core::Copy(codigo, static_cast<long>(core::Length(codigo)) - 1, 2), 0);
  return fim == 2 || fim == 15 || fim == 53 || fim == 61;
}

int ProdutoTributacaoMonofasica(const std::string& tipo, double sequencialProduto) {
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"select korva_ven.pkg_produto_origem_combustivel.produto_tributacao_monofasica(:sequencial_produto"
      ",:tipo)tributacao_monofasica  from korva.dual "});
  q.ParamByName("sequencial_produto").SetAsFloat(sequencialProduto);
  q.ParamByName("tipo").SetAsString(tipo);
  q.Open();
  // No row counts as 0, the same answer as a 0 from the package function.
  if (q.IsEmpty()) return 0;
  return static_cast<int>(q.FieldByName("tributacao_monofasica").AsInteger());
}

std::string UnidadeTributavelProduto(double sequencialProduto) {
  db::TQuery q;
  // The inner join drops a product without a fiscal classification, so it gives "" just like an
  // unknown product.
  consulta::Prepara(q, "Q_Temp", {"select cf.unidade_tributavel    from korva_ven.produto p     inner join "
      "korva_fis.classificacao_fiscal cf         on(p.id_classificacao_fiscal = "
      "cf.id_classificacao_fiscal) where p.sequencial_produto = :sequencial_produto  "});
  q.ParamByName("sequencial_produto").SetAsFloat(sequencialProduto);
  q.Open();
  if (q.IsEmpty()) return "";
  return q.FieldByName("unidade_tributavel").AsString();
}

// --- Key lists -------------------------------------------------------------

void LimpaClausulaIn(int chave) {
  // InsereClausulaIn only adds rows, so a key must be cleared here before it is reused; otherwise
  // the old values stay in the list.
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"});
  q.ParamByName("Chave").SetAsInteger(chave);
  q.ExecSQL();
}

void InsereClausulaIn(int chave, const core::Variant& valor) {
  std::string coluna;
  // The type picks the target column, and each literal also closes the column list. An integer
  // gives "( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )". The column comes from these constants
  // and never from the caller, so it needs no identifier check.
  switch (valor.VarType()) {
    case core::varSmallint:
    case core::varInteger:
    case core::varSingle:
    case core::varDouble:
    case core::varCurrency:
    case core::varByte:
      coluna = "NUMERO ) ";
      break;
    case core::varDate:
      coluna = "DATA )";
      break;
    case core::varString:
    case core::varUString:
      coluna = "CARACTER ) ";
      break;
    default:
      throw core::Exception("Tipo de dado inválido!");
  }
  db::TQuery q;
  consulta::Prepara(q, "Q_Temp", {"INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , ", coluna, "VALUES ( :CHAVE , :DADOS )"});
  q.ParamByName("CHAVE").SetAsInteger(chave);
  // Bound as text for all three columns, so the database converts numbers and dates itself; the
  // text form must suit the session's formats.
  q.ParamByName("DADOS").SetAsString(valor.AsString());
  q.ExecSQL();
}

// --- Optional SQL blocks -------------------------------------------------------

namespace {

// Left-to-right, non-overlapping replacement.
std::string Troca(const std::string& s, const std::string& de, const std::string& para) {
  std::string out;
  size_t i = 0;
  while (true) {
    // `de` must not be empty: find would keep matching at the same position and the loop would not
    // end. The markers and colons passed in this unit are never empty.
    size_t k = s.find(de, i);
    if (k == std::string::npos) break;
    out.append(s, i, k - i);
    out += para;
    // Resumes after the matched text, so replaced output is not searched again. This is what lets
    // ":" become "::" without running on forever.
    i = k + de.size();
  }
  out.append(s, i, std::string::npos);
  return out;
}

}  // namespace

std::string HabilitaBlocosTexto(const std::string& texto, const std::vector<std::string>& blocos,
                                bool habilita) {
  std::string sql = texto;
  for (const auto& nome : blocos) {
    const std::string ativoIni = "/*" + nome + "(I)*/", ativoFim = "/*" + nome + "(F)*/";
    const std::string inativoIni = "/*" + nome + "(R)", inativoFim = nome + "(R)*/";
    const std::string& buscaIni = habilita ? inativoIni : ativoIni;
    const std::string& buscaFim = habilita ? inativoFim : ativoFim;
    const std::string& novoIni = habilita ? ativoIni : inativoIni;
    const std::string& novoFim = habilita ? ativoFim : inativoFim;
    // Each turn rewrites at least one searched start marker, and the new markers do not contain
    // the old ones, so the loop ends once no complete block is left.
    while (true) {
      size_t ini = sql.find(buscaIni);
      if (ini == std::string::npos) break;
      // The end marker is looked for only behind the start marker; a stray one earlier in the text
      // is ignored.
      size_t fim = sql.find(buscaFim, ini + buscaIni.size());
      if (fim == std::string::npos) break;
      size_t depois = fim + buscaFim.size();
      // Every marker inside the cut block is switched with it, markers first,
      // so an inner marker of the same name does not get its colons doubled
      // twice on a later turn.
      std::string bloco = sql.substr(ini, depois - ini);
      bloco = Troca(Troca(bloco, buscaIni, novoIni), buscaFim, novoFim);
      // Off doubles every colon and on halves each pair, so a round trip restores the text
      // exactly: "::" becomes "::::" and then "::" again.
      bloco = habilita ? Troca(bloco, "::", ":") : Troca(bloco, ":", "::");
      sql = sql.substr(0, ini) + bloco + sql.substr(depois);
    }
  }
  return sql;
}

void HabilitaBlocosSQL(db::TQuery& query, const std::vector<std::string>& blocos, bool habilita) {
  std::string novo = HabilitaBlocosTexto(query.SQL.Text(), blocos, habilita);
  query.SQL.SetText(novo);
}

// --- Audit log -------------------------------------------------------------------

void GravaLogAuditoria(const std::string& log, const std::string& acao, const std::string& form) {
  core::Variant ativa = RetornaConfiguracao("ativa_log_auditoria");
  // An unset option means no logging. This lookup and the user lookup run outside the block's own
  // exception handler, so their database failures do reach the caller.
  if (ativa.IsNullOrEmpty() || ativa != core::Variant(0)) return;
  if (RetornaUsuario() == "KORVA") return;
  if (!GridEntradaCriado) return;
  db::TQuery q;
  // The commit also makes permanent whatever the caller has pending on the session, so do not call
  // this in the middle of a transaction that may still be rolled back.
  consulta::Prepara(q, "Q_Temp", {"begin",
                                  " begin",
                                  "  insert into KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)",
                                  "    values (USER, sysdate, :form, :action, :log ); ",
                                  "  commit;",
                                  " EXCEPTION WHEN others THEN",
                                  "   null;",
                                  " end;",
                                  "end;"});
  q.ParamByName("form").SetAsString(form);
  q.ParamByName("action").SetAsString(acao);
  q.ParamByName("log").SetAsString(log);
  q.ExecSQL();
}

// --- Changed record -----------------------------------------------------------------

bool RegistroAlterado(db::TQuery* query) {
  if (!query || !query->Active() || query->IsEmpty()) return false;
  auto state = query->State();
  for (const auto& f : query->Fields()) {
    // Blobs are judged by their modified flag instead of comparing contents, and in every dataset
    // state.
    if (f->IsBlob()) {
      if (f->Modified()) return true;
      continue;
    }
    if (state == db::TDataSetState::dsEdit) {
      // Compares contents, so a field edited and then set back to its old value does not count as
      // changed.
      if (core::VarToStr(f->Value()) != core::VarToStr(f->OldValue())) return true;
    } else if (state == db::TDataSetState::dsInsert) {
      // A new record has no earlier values to compare with, so one filled field is enough, even if
      // a default filled it.
      if (!f->IsNull()) return true;
    }
  }
  return false;
}

}  // namespace nf
