// The shared manager routines.
#include "edoc/RotinasManager.h"

#include <filesystem>

#include "edoc/ManagerEDoc.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/db/Query.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// A query on the named database, freed with the routine.
struct Consulta {
  explicit Consulta(const std::string& banco, const std::string& nome = "Query") {
    q.Name = nome;
    q.SetDatabaseName(banco);
  }
  db::TQuery q;
};

core::TDateTime DataServidor(db::TDatabase& conexao) {
  Consulta c(conexao.DatabaseName());
  c.q.SQL.SetText("SELECT SYSDATE \"Data\" FROM DUAL");
  c.q.Open();
  return c.q.FieldByName("Data").AsDateTime();
}

}  // namespace

void IniciaTransacao(db::TDatabase& conexao, const TTransactionDesc&) { conexao.StartTransaction(); }
void ConfirmaTransacao(db::TDatabase& conexao, const TTransactionDesc&) { conexao.Commit(); }
void DesfazTransacao(db::TDatabase& conexao, const TTransactionDesc&) { conexao.Rollback(); }

core::TDateTime fDataServidor(db::TDatabase& conexao) {
  try {
    return DataServidor(conexao);
  } catch (const std::exception&) {
    throw core::Exception("Erro ao buscar a Data Servidor");
  }
}

core::TDateTime ServerDate(db::TDatabase& conexao) { return DataServidor(conexao); }

std::string GetNomeDiretorioTemp() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::temp_directory_path(ec);
  if (ec) return "";
  std::string s = p.string();
  if (s.empty()) return "";
  if (s.back() != '/') s += '/';
  if (core::Length(s) > 260) return "";
  return s;
}

std::string obterModeloCupom(db::TDatabase& conexao, double idCupom) {
  Consulta c(conexao.DatabaseName());
  c.q.SQL.SetText(
      "SELECT M.CODIGO\n"
      "  FROM KORVA_PDV.CUPOM C, KORVA_PDV.MODELO_DOCUMENTO_EFD M\n"
      " WHERE C.ID_CUPOM = :CUPOM\n"
      "   AND M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD");
  c.q.ParamByName("CUPOM").SetAsFloat(idCupom);
  c.q.Open();
  if (c.q.Eof() || c.q.FieldByName("CODIGO").IsNull()) return "";
  return c.q.FieldByName("CODIGO").AsString();
}

std::string obterModeloNotaFiscal(double idNota) {
  Consulta c(kDataBase);
  c.q.SQL.SetText(
      "SELECT M.CODIGO\n"
      "  FROM KORVA_NFE.NOTA_FISCAL N, KORVA_FIS.MODELO_DOCUMENTO_EFD M\n"
      " WHERE N.ID_NOTA_FISCAL = :NOTA\n"
      "   AND M.ID_MODELO_DOCUMENTO_EFD (+) = N.ID_MODELO_DOCUMENTO_EFD");
  c.q.ParamByName("NOTA").SetAsFloat(idNota);
  c.q.Open();
  if (c.q.Eof() || c.q.FieldByName("CODIGO").IsNull()) return "55";
  std::string codigo = core::Trim(c.q.FieldByName("CODIGO").AsString());
  return codigo.empty() ? "55" : codigo;
}

double obterTipoDocumentoNota(double idNota) {
  Consulta c(kDataBase);
  c.q.SQL.SetText("SELECT TIPO_DOCUMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NOTA");
  c.q.ParamByName("NOTA").SetAsFloat(idNota);
  c.q.Open();
  if (c.q.Eof() || c.q.Fields()[0].IsNull()) return 0;
  return c.q.Fields()[0].AsFloat();
}

bool validarUF(const std::string& uf) {
  if (uf.empty()) return true;
  static const std::string lista = "SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO";
  std::string u = core::UpperCase(uf);
  // The first occurrence decides, and only odd positions (counting from 1)
  // start a code: "PM" spans two codes and is refused.
  size_t p = lista.find(u);
  return p != std::string::npos && p % 2 == 0;
}

void registrarSelecaoCTe() {
  for (double id : ManagerEDoc().CTesMarcados()) InsereClausulaIn(1, core::Variant(id));
}

void registrarSelecaoViagem() {
  for (double id : ManagerEDoc().ViagensMarcadas()) InsereClausulaIn(1, core::Variant(id));
}

void Registra_Log_Retorno(const std::string& form, const std::string& action, const std::string& obs) {
  Consulta c(kDataBase, "Q_LogRetorno");
  c.q.SQL.SetText(
      "BEGIN\n"
      "  INSERT INTO KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
      "  VALUES (USER, SYSDATE, :FORM, :ACTION, :OBS);\n"
      "  COMMIT;\n"
      "EXCEPTION\n"
      "  WHEN OTHERS THEN\n"
      "    NULL;\n"
      "END;");
  c.q.ParamByName("FORM").SetAsString(form);
  c.q.ParamByName("ACTION").SetAsString(action);
  c.q.ParamByName("OBS").SetAsString(obs);
  c.q.ExecSQL();
}

void setarCupomNaoTransmitido(db::TDatabase& conexao, double idCupom) {
  try {
    Consulta c(conexao.DatabaseName());
    c.q.SQL.SetText(
        "BEGIN\n"
        "  UPDATE KORVA_PDV.CUPOM SET SITUACAO = 'B' WHERE ID_CUPOM = :ID_CUPOM;\n"
        "  COMMIT;\n"
        "END;");
    c.q.ParamByName("ID_CUPOM").SetAsFloat(idCupom);
    c.q.ExecSQL();
  } catch (const std::exception& e) {
    throw core::Exception("Problemas ao setar a situação da NFCe para Não Transmitido\r" + std::string(e.what()));
  }
}

bool permiteContingenciaFSDA(const core::Variant& codigoEmpresa) {
  Consulta c(kDataBase);
  c.q.SQL.Add(" SELECT nvl(permite_contigencia_FSDA,1) permite_contigencia_FSDA ");
  c.q.SQL.Add("   FROM korva_ven.parametros where codigo_empresa = :codigo_empresa ");
  c.q.ParamByName("codigo_empresa").SetValue(codigoEmpresa);
  c.q.Open();
  if (c.q.Eof()) return false;
  const auto& v = c.q.FieldByName("permite_contigencia_FSDA").Value();
  return !v.IsNullOrEmpty() && v.AsInteger() == 1;
}

bool existeApuracaoSigSifFechada(const core::Variant& idOrdemCompraGado) {
  Consulta c(kDataBase);
  c.q.SQL.Add("SELECT COUNT(*) QTDE");
  c.q.SQL.Add("  FROM KORVA_PEC.ACERTO A, KORVA_PEC.ACERTO_LOTE AL, KORVA_PEC.LOTE_ABATE LA,");
  c.q.SQL.Add("       KORVA_PCP.SIGSIF_APURACAO_ABATE SA, KORVA_PCP.SIGSIF_APURACAO_ABATE_LOTE SAL");
  c.q.SQL.Add(" WHERE AL.ID_ACERTO = A.ID_ACERTO");
  c.q.SQL.Add("   AND LA.ID_LOTE_ABATE = AL.ID_LOTE_ABATE");
  c.q.SQL.Add("   AND TRUNC(SA.DATA_ABATE) = TRUNC(LA.DATA_ABATE)");
  c.q.SQL.Add("   AND SAL.ID_SIGSIF_APURACAO_ABATE = SA.ID_SIGSIF_APURACAO_ABATE");
  c.q.SQL.Add("   AND SAL.ID_LOTE_ABATE = LA.ID_LOTE_ABATE");
  c.q.SQL.Add("   AND SA.FECHAMENTO_DATA IS NOT NULL");
  c.q.SQL.Add("   AND SA.SITUACAO <> 'A'");
  c.q.SQL.Add("   AND A.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado");
  c.q.ParamByName("id_ordem_compra_gado").SetValue(idOrdemCompraGado);
  c.q.Open();
  return c.q.FieldByName("QTDE").AsInteger() > 0;
}

}  // namespace nf::edoc
