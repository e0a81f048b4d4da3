// The shared manager routines.
#include "edoc/RotinasManager.h"

#include <filesystem>

#include "edoc/ManagerEDoc.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// Failures leave this helper untouched, and its two public callers differ only there: ServerDate
// lets them through, fDataServidor replaces them. DUAL yields exactly one row, so the field is
// read without an Eof test.
core::TDateTime DataServidor(db::TDatabase& conexao) {
  db::TQuery q;
  consulta::PreparaEm(q, conexao.DatabaseName(), "Query");
  q.SQL.SetText("SELECT SYSDATE \"Data\" FROM DUAL");
  q.Open();
  return q.FieldByName("Data").AsDateTime();
}

}  // namespace

// The descriptor is not read by these three routines, so a different id or level changes nothing.
// Commit and rollback act on the connection itself, so all three calls of one bracket must receive
// the same conexao.
void IniciaTransacao(db::TDatabase& conexao, const TTransactionDesc&) { conexao.StartTransaction(); }
void ConfirmaTransacao(db::TDatabase& conexao, const TTransactionDesc&) { conexao.Commit(); }
void DesfazTransacao(db::TDatabase& conexao, const TTransactionDesc&) { conexao.Rollback(); }

core::TDateTime fDataServidor(db::TDatabase& conexao) {
  try {
    return DataServidor(conexao);
  } catch (const std::exception&) {
    // The cause's own text is dropped here. A caller that has to show or log it should use
    // ServerDate.
    throw core::Exception("Erro ao buscar a Data Servidor");
  }
}

core::TDateTime ServerDate(db::TDatabase& conexao) { return DataServidor(conexao); }

std::string GetNomeDiretorioTemp() {
  std::error_code ec;
  // The error_code overload reports a missing folder through ec instead of throwing, which is how
  // the routine can answer "" without a try block.
  std::filesystem::path p = std::filesystem::temp_directory_path(ec);
  if (ec) return "";
  std::string s = p.string();
  if (s.empty()) return "";
  if (s.back() != '/') s += '/';
  // Measured after the separator is added, so the separator counts: a 260-character path without
  // one becomes 261 and gives "".
  if (core::Length(s) > 260) return "";
  return s;
}

// The join is an inner one, so a coupon without a model returns no row. That case, an unknown
// coupon and a Null CODIGO all end in the same "".
std::string obterModeloCupom(db::TDatabase& conexao, double idCupom) {
  db::TQuery q;
  consulta::PreparaEm(q, conexao.DatabaseName(), "Query");
  q.SQL.SetText(
      "SELECT M.CODIGO\n"
      "  FROM KORVA_PDV.CUPOM C, KORVA_PDV.MODELO_DOCUMENTO_EFD M\n"
      " WHERE C.ID_CUPOM = :CUPOM\n"
      "   AND M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD");
  q.ParamByName("CUPOM").SetAsFloat(idCupom);
  q.Open();
  if (q.Eof() || q.FieldByName("CODIGO").IsNull()) return "";
  return q.FieldByName("CODIGO").AsString();
}

// The (+) keeps the invoice's row even when no model matches, with CODIGO Null. An unknown
// invoice, a missing model and a blank code therefore all end in "55", and a caller cannot tell
// them from a real 55.
std::string obterModeloNotaFiscal(double idNota) {
  db::TQuery q;
  consulta::PreparaEm(q, kDataBase, "Query");
  q.SQL.SetText(
      "SELECT M.CODIGO\n"
      "  FROM KORVA_NFE.NOTA_FISCAL N, KORVA_FIS.MODELO_DOCUMENTO_EFD M\n"
      " WHERE N.ID_NOTA_FISCAL = :NOTA\n"
      "   AND M.ID_MODELO_DOCUMENTO_EFD (+) = N.ID_MODELO_DOCUMENTO_EFD");
  q.ParamByName("NOTA").SetAsFloat(idNota);
  q.Open();
  if (q.Eof() || q.FieldByName("CODIGO").IsNull()) return "55";
  std::string codigo = core::Trim(q.FieldByName("CODIGO").AsString());
  return codigo.empty() ? "55" : codigo;
}

double obterTipoDocumentoNota(double idNota) {
  db::TQuery q;
  consulta::PreparaEm(q, kDataBase, "Query");
  q.SQL.SetText("SELECT TIPO_DOCUMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NOTA");
  q.ParamByName("NOTA").SetAsFloat(idNota);
  q.Open();
  return consulta::Numero(consulta::PrimeiroValor(q));
}

bool validarUF(const std::string& uf) {
  if (uf.empty()) return true;
  static const std::string lista = "SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO";
  std::string u = core::UpperCase(uf);
  // The first occurrence decides, and only odd positions (counting from 1)
  // start a code: "PM" spans two codes and is refused.
  size_t p = lista.find(u);
  // find counts from 0, so the odd positions of the note above are even indexes here: "mg" becomes
  // "MG", is found at 2 and passes, while "PM" is found at 1 and fails.
  return p != std::string::npos && p % 2 == 0;
}

// Nothing here empties key list 1 first, so the ids join whatever it already holds. Without a
// manager form, the placeholder's CTesMarcados answers instead.
void registrarSelecaoCTe() {
  for (double id : ManagerEDoc().CTesMarcados()) InsereClausulaIn(1, core::Variant(id));
}

void registrarSelecaoViagem() {
  for (double id : ManagerEDoc().ViagensMarcadas()) InsereClausulaIn(1, core::Variant(id));
}

// The COMMIT runs in the session of the "Data_Base" connection and ends its current transaction,
// so do not call this between changes that must still be able to roll back. The handler covers
// only the block: an error raised before it runs, such as a lost connection, still reaches the
// caller.
void Registra_Log_Retorno(const std::string& form, const std::string& action, const std::string& obs) {
  db::TQuery q;
  consulta::PreparaEm(q, kDataBase, "Q_LogRetorno");
  q.SQL.SetText(
      "BEGIN\n"
      "  INSERT INTO KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
      "  VALUES (USER, SYSDATE, :FORM, :ACTION, :OBS);\n"
      "  COMMIT;\n"
      "EXCEPTION\n"
      "  WHEN OTHERS THEN\n"
      "    NULL;\n"
      "END;");
  q.ParamByName("FORM").SetAsString(form);
  q.ParamByName("ACTION").SetAsString(action);
  q.ParamByName("OBS").SetAsString(obs);
  q.ExecSQL();
}

// The block commits by itself, so the write cannot be part of a larger transaction bracket. An id
// that matches no coupon updates nothing and raises no error.
void setarCupomNaoTransmitido(db::TDatabase& conexao, double idCupom) {
  try {
    db::TQuery q;
    consulta::PreparaEm(q, conexao.DatabaseName(), "Query");
    q.SQL.SetText(
        "BEGIN\n"
        "  UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'B' WHERE ID_CUPOM = :ID_CUPOM;\n"
        "  COMMIT;\n"
        "END;");
    q.ParamByName("ID_CUPOM").SetAsFloat(idCupom);
    q.ExecSQL();
  } catch (const std::exception& e) {
    throw core::Exception("Problemas ao setar a situação da NFCe para Não Transmitido\r" + std::string(e.what()));
  }
}

bool permiteContingenciaFSDA(const core::Variant& codigoEmpresa) {
  db::TQuery q;
  consulta::PreparaEm(q, kDataBase, "Query");
  q.SQL.Add(" SELECT nvl(permite_contigencia_FSDA,1) permite_contigencia_FSDA ");
  q.SQL.Add("   FROM korva_ven.parametros where codigo_empresa = :codigo_empresa ");
  q.ParamByName("codigo_empresa").SetValue(codigoEmpresa);
  q.Open();
  // nvl only helps when a row exists, so a company without parameters is refused here. With a row,
  // Null becomes 1 and allows, while a stored 0 refuses.
  if (q.Eof()) return false;
  const auto& v = q.FieldByName("permite_contigencia_FSDA").Value();
  return !v.IsNullOrEmpty() && v.AsInteger() == 1;
}

// TRUNC drops the time on both sides, so tally and lot match by day. The join through
// SIGSIF_APURACAO_ABATE_LOTE then demands that this very lot was counted, not merely another lot
// of that day.
bool existeApuracaoSigSifFechada(const core::Variant& idOrdemCompraGado) {
  db::TQuery q;
  consulta::PreparaEm(q, kDataBase, "Query");
  q.SQL.Add("SELECT COUNT(*) QTDE");
  q.SQL.Add("  FROM KORVA_PEC.ACERTO A, KORVA_PEC.ACERTO_LOTE AL, KORVA_PEC.LOTE_ABATE LA,");
  q.SQL.Add("       KORVA_PCP.SIGSIF_APURACAO_ABATE SA, KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE SAL");
  q.SQL.Add(" WHERE AL.ID_ACERTO = A.ID_ACERTO");
  q.SQL.Add("   AND LA.ID_LOTE_ABATE = AL.ID_LOTE_ABATE");
  q.SQL.Add("   AND TRUNC(SA.DATA_ABATE) = TRUNC(LA.DATA_ABATE)");
  q.SQL.Add("   AND SAL.ID_SIGSIF_APURACAO_ABATE = SA.ID_SIGSIF_APURACAO_ABATE");
  q.SQL.Add("   AND SAL.ID_LOTE_ABATE = LA.ID_LOTE_ABATE");
  q.SQL.Add("   AND SA.FECHAMENTO_DATA IS NOT NULL");
  q.SQL.Add("   AND SA.SITUACAO <> 'A'");
  q.SQL.Add("   AND A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado");
  q.ParamByName("id_ordem_compra_gado").SetValue(idOrdemCompraGado);
  q.Open();
  // COUNT(*) without GROUP BY returns one row even when nothing matches, so no Eof test is needed.
  return q.FieldByName("QTDE").AsInteger() > 0;
}

// Each mark becomes one blank and only the ends are trimmed: "|100|Ok;" gives "100 Ok", while two
// marks side by side inside the text leave two blanks.
std::string SemMarcas(std::string texto) {
  for (auto& c : texto)
    if (c == '|' || c == ';') c = ' ';
  return core::Trim(texto);
}

std::string Depois(const std::string& texto, const std::string& marca, size_t extra) {
  size_t p = texto.find(marca);
  if (p == std::string::npos) return texto;
  size_t inicio = p + marca.size() + extra;
  // extra may point past the end, where substr would throw, so that case gives "". With marca
  // "STAT:" and extra 1, "STAT: 100" starts at 0 + 5 + 1 = 6 and gives "100".
  return inicio >= texto.size() ? std::string() : texto.substr(inicio);
}

// A mark at the very start gives "", whereas a missing mark gives the whole text.
std::string Antes(const std::string& texto, const std::string& marca) {
  size_t p = texto.find(marca);
  return p == std::string::npos ? texto : texto.substr(0, p);
}

}  // namespace nf::edoc
