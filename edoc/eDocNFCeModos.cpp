// The point of sale's emission modes: the manager's service status for NFC-e
// and NF-e and its parsing, the configured and the current mode, whether the
// manager answers, the contingency motives, and the PDVs' emission type with
// its log.
#include "edoc/RotinasManager.h"
#include "edoc/TX2NFCeSql.h"
#include "edoc/eDoc.h"
#include "edoc/eDocNFCe.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// The status text's cuts count characters, as the original's: the key's
// position from 1, 0 when it is missing (a removal then takes its fixed count
// from the start, and a copy up to it is empty).
size_t Posicao(const std::u32string& texto, const char* chave) {
  // The search is case-sensitive, so the mode value "Normal" is not taken for the key "NORMAL=".
  size_t p = texto.find(core::ToU32(chave));
  return p == std::u32string::npos ? 0 : p + 1;
}
void RemoveInicio(std::u32string& texto, size_t quantos) { texto.erase(0, std::min(quantos, texto.size())); }
std::string Ate(const std::u32string& texto, const char* chave) {
  size_t p = Posicao(texto, chave);
  // The position counts from 1, so p - 1 is the number of characters before the key: in "Normal
  // NORMAL=" the key is at 8 and the result is the 7 characters "Normal ".
  return p == 0 ? std::string() : core::FromU32(texto.substr(0, p - 1));
}

// `nfe`: the NF-e parser (mode up to "SCAN=", 13 characters after the keys,
// the SVC and EPEC modes); else the NFC-e one.
TStatusNFCe AnalisaStatus(const std::string& retorno, bool nfe) {
  // Each cut works on what the previous one left in `t`, so the keys are expected in the order
  // AMBIENTE, MODOATUAL, SCAN, NORMAL, and the steps cannot be reordered.
  TStatusNFCe status;
  // A CRLF pair becomes one space before the loose CR and LF are replaced one by one. Otherwise a
  // line break would count as two characters and shift the fixed counts used below.
  std::string linha = core::StringReplace(retorno, "\r\n", " ");
  for (char& c : linha)
    if (c == '\r' || c == '\n') c = ' ';
  // UTF-32 makes an accented letter one element, so the counts below are characters and not bytes.
  std::u32string t = core::ToU32(core::Trim(linha));
  // The position from 1 plus 8 covers the 9 characters of the key: with "AMBIENTE=" at the very
  // start, 1 + 8 = 9 are removed and the text begins at the value.
  RemoveInicio(t, Posicao(t, "AMBIENTE=") + 8);
  status.Ambiente = SemMarcas(Ate(t, "MODOATUAL"));
  RemoveInicio(t, Posicao(t, "MODOATUAL=") + 9);
  std::string modo = SemMarcas(Ate(t, nfe ? "SCAN=" : "NORMAL="));
  // A mode that matches no branch leaves Modo as TStatusNFCe initialises it. The comparison is
  // exact, including case, and the SVC and EPEC names are accepted for NF-e alone.
  if (modo == "Normal") status.Modo = 0;
  else if (modo == "FSDA" || modo == "FS") status.Modo = 1;
  else if (modo == "DPEC") status.Modo = 2;
  else if (modo == "SCAN") status.Modo = 3;
  else if (nfe && (modo == "SVCAN" || modo == "EPEC")) status.Modo = 4;
  else if (nfe && modo == "SVCRS") status.Modo = 5;
  // Besides the 5 characters of "SCAN=", this drops 13 more for NF-e (1 + 17 = 18 with the key at
  // the start) and 4 more for NFC-e (1 + 8 = 9). The "NORMAL=" cut keeps the same 13 and 4 after
  // its 7 characters.
  RemoveInicio(t, Posicao(t, "SCAN=") + (nfe ? 17 : 8));
  status.SitScan = SemMarcas(Ate(t, "NORMAL="));
  RemoveInicio(t, Posicao(t, "NORMAL=") + (nfe ? 19 : 10));
  status.SitSefaz = SemMarcas(Ate(t, "[Estatística]"));
  return status;
}

// The first `n` characters (UTF-8) of `texto`.
std::string Caracteres(const std::string& texto, size_t n) {
  size_t i = 0, contados = 0;
  // The lead byte gives the length of each sequence, so a cut never splits a valid character: two
  // characters of "São" advance `i` by 1 and then 2, and "Sã" is returned. The text must start on
  // a lead byte.
  while (i < texto.size() && contados < n) {
    unsigned char c = static_cast<unsigned char>(texto[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++contados;
  }
  return texto.substr(0, std::min(i, texto.size()));
}

std::string BancoDaConexao(TTipoConexao tipoConexao) {
  return tipoConexao == tcDBE ? ConexaoPDV().DatabaseName() : std::string(kDataBase);
}

}  // namespace

TStatusNFCe TF_eDoc::ValidarStatusNFCe(const std::string& retorno) { return AnalisaStatus(retorno, false); }

TStatusNFCe TF_eDoc::ValidarStatusNFeParametros(const std::string& retorno) { return AnalisaStatus(retorno, true); }

TStatusNFCe TF_eDoc::ConsultarStatusNFCe(ui::TRichEdit* mmFita) {
  RegistrarLogNFCe("Consultando Status do Serviço...", mmFita, 0);
  std::string retorno = Cliente.Get("nfce", "status");
  TStatusNFCe status = ValidarStatusNFCe(retorno);
  RegistrarLogNFCe(retorno, mmFita, 0);
  return status;
}

TStatusNFCe TF_eDoc::ConsultarStatusNFe(ui::TRichEdit* mmFita) {
  TStatusNFCe status;
  std::string retorno = Cliente.Get("nfe", "status");
  // With an expired certificate the status stays as constructed, but the reply is still logged.
  // Otherwise validaException runs before the parser, and if it throws, nothing is parsed or
  // logged here.
  if (!verificarCertificadoVencido(retorno)) {
    Cliente.validaException(retorno);
    status = ValidarStatusNFeParametros(retorno);
  }
  RegistrarLogNFCe(retorno, mmFita, 0);
  return status;
}

std::string TF_eDoc::ConsultarStatusNFeParametros() {
  std::string retorno = Cliente.Get("nfe", "status");
  // The raw reply is returned unparsed, and an empty string stands for the expired certificate, so
  // callers must test for empty before parsing.
  return verificarCertificadoVencido(retorno) ? std::string() : retorno;
}

bool TF_eDoc::verificarManagerAtivoNFCe() {
  // A manager that does not answer at all is not active either.
  try {
    return !validaExceptionSemRetornarExcecao(Cliente.Get("nfce", "modo"));
  } catch (const core::EAbort&) {
    // An abort is passed on to the caller instead of being turned into "not active".
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

std::string TF_eDoc::ConsultaFormaEmissaoNFCE() { return Cliente.Get("nfce", "modo", {{"GetConfig", "1"}}); }

std::string TF_eDoc::ConsultaFormaEmissaoNFE() { return Cliente.Get("nfe", "modo", {{"GetConfig", "1"}}); }

void TF_eDoc::SetarModoManagerNFCe(const std::string& modo) {
  // Translates the emission type into the manager's own mode value: "5" goes out as "FSDA" and "9"
  // as "10". Any other input is still sent, with an empty mode.
  std::string valor = modo == "1" ? "1" : modo == "5" ? "FSDA" : modo == "9" ? "10" : "";
  try {
    // A refusal of the manager is a failure too, not a silent success.
    Cliente.validaException(Cliente.Get("nfce", "modo", {{"modo", valor}}));
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The failure ends in this dialog and the method returns normally, so the caller gets no sign
    // that the mode was not changed.
    ui::MessageDlg("Problemas ao alterar Modo!\r" + std::string(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

void TF_eDoc::AlterarModoNFeParametros(const std::string& modo) {
  if (modo.empty()) return;
  try {
    // The hyphenated form is the one value translated; any other text goes to the manager as
    // received.
    Cliente.validaException(Cliente.Get("nfe", "modo", {{"Modo", modo == "FS-DA" ? "FSDA" : modo}}));
    ui::MessageDlg(core::UpperCase(modo) == "NORMAL"
                       ? "Modo de Emissão alterado com sucesso para " + modo
                       : "Modo de Emissão alterado com sucesso para Contingência " + modo + "\r",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    ui::MessageDlg("Problemas ao alterar Modo!\r" + std::string(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

void TF_eDoc::CarregarMotivosContingenciaNFCe(ui::TComboBox* Combo) {
  db::TQuery& q = Q_Parametros_NFCe_DBE;
  // The parameter query is shared with the printing methods and stays open after this call. An
  // already open row is reused as it is, without binding the company and PDV again.
  if (!q.Active()) {
    PreparaPDV(q, "Q_Parametros_NFCe_DBE", sqlnfce::Q_Parametros_NFCe_DBE);
    q.ParamByName("CODIGO_EMPRESA").SetAsInteger(empresaNFCe_);
    q.ParamByName("SEQUENCIAL_PDV").SetAsFloat(pdvNFCe_);
    q.Open();
  }
  std::string resto = q.Eof() ? std::string() : consulta::Texto(q, "EDOC_MOTIVOS_CONTINGENCIA");
  // Splits the list on semicolons and skips blank parts: "A; ;B" adds "A" and "B". Without a
  // further semicolon, `p` is npos, the whole remainder is the last motive and the loop ends.
  while (!core::Trim(resto).empty()) {
    size_t p = resto.find(';');
    std::string motivo = core::Trim(resto.substr(0, p));
    if (!motivo.empty()) Combo->Items.Add(motivo);
    resto = p == std::string::npos ? std::string() : resto.substr(p + 1);
  }
  // No motive is preselected, so the user has to choose one.
  Combo->SetItemIndex(-1);
}

void TF_eDoc::AtualizarTipoEmissaoPDVs(const std::string& TipoEmissao, TTipoConexao TipoConexao,
                                       double Codigo_Empresa, const std::string& Motivo_Contingencia,
                                       core::TDateTime Data_Contingencia) {
  db::TQuery q;
  // The block changes every active PDV of the company, not just the calling one, and commits by
  // itself, so the caller cannot roll it back.
  consulta::PreparaEm(q, BancoDaConexao(TipoConexao), "Q_AtualizaTipoEmissaoPDV",
                      "BEGIN\n"
                      "  UPDATE KORVA_PDV.PDV\n"
                      "     SET TIPO_EMISSAO = :TIPO_EMISSAO,\n"
                      "         CONTINGENCIA_DATA = CASE WHEN :DATA_CONTINGENCIA IS NULL THEN NULL\n"
                      "                                  ELSE KORVA_PDV.FORMAT_DATE_PDV(:DATA_CONTINGENCIA) END,\n"
                      "         CONTINGENCIA_MOTIVO = :CONTINGENCIA_MOTIVO\n"
                      "   WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                      "     AND ATIVO = 1;\n"
                      "  COMMIT;\n"
                      "END;");
  q.ParamByName("TIPO_EMISSAO").SetAsString(TipoEmissao);
  // A date of zero or less means no contingency: the parameter is sent as null and the CASE clears
  // CONTINGENCIA_DATA. Otherwise the date travels as text, which FORMAT_DATE_PDV has to be able to
  // read.
  if (Data_Contingencia <= 0) q.ParamByName("DATA_CONTINGENCIA").Clear();
  else q.ParamByName("DATA_CONTINGENCIA").SetAsString(core::DateTimeToStr(Data_Contingencia));
  q.ParamByName("CONTINGENCIA_MOTIVO").SetAsString(Motivo_Contingencia);
  q.ParamByName("CODIGO_EMPRESA").SetAsFloat(Codigo_Empresa);
  q.ExecSQL();
}

void TF_eDoc::InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario,
                                    double CodigoEmpresa, const std::string& Motivo, const std::string& Usuario,
                                    const std::string& ContingenciaForma, TTipoConexao TipoConexao) {
  db::TQuery q;
  // Writes a row for each active ONLINE PDV of the company. The row's date comes from the PDV's
  // CONTINGENCIA_DATA, so AtualizarTipoEmissaoPDVs has to run first for the log to carry the new
  // date; with none stored, the current time is used.
  consulta::PreparaEm(q, BancoDaConexao(TipoConexao), "Q_LogTipoEmissaoPDV",
                      "BEGIN\n"
                      "  INSERT INTO KORVA_PDV.PDV_LOG_TIPO_EMISSAO\n"
                      "    (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO, TIPO_EMISSAO, USUARIO,\n"
                      "     ID_USUARIO, CONTINGENCIA_FORMA)\n"
                      "  SELECT KORVA_PDV.SQ_PDV_LOG_TIPO_EMISSAO, P.SEQUENCIAL_PDV,\n"
                      "         NVL(P.CONTINGENCIA_DATA, CURRENT_TIMESTAMP),\n"
                      "         CASE WHEN P.SEQUENCIAL_PDV = :SEQUENCIAL_PDV THEN :MOTIVO ELSE :MOTIVO_OUTROS END,\n"
                      "         :TIPO_EMISSAO, :USUARIO, :ID_USUARIO, :CONTINGENCIA_FORMA\n"
                      "    FROM KORVA_PDV.PDV P\n"
                      "   WHERE P.ATIVO = 1\n"
                      "     AND P.MODO_INTEGRACAO = 'ONLINE'\n"
                      "     AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA;\n"
                      "  COMMIT;\n"
                      "END;");
  // The other PDVs' motive names the PDV that made the change; the column
  // holds 256 characters (not bytes).
  std::string outros = Caracteres("Tipo Emissão Alterado pelo PDV:  " + core::FloatToStr(SequencialPDV) +
                                      " Motivo: " + Motivo,
                                  256);
  // This value does not filter the rows; it picks which PDV's row gets the plain motive, while the
  // others get `outros`.
  q.ParamByName("SEQUENCIAL_PDV").SetAsFloat(SequencialPDV);
  q.ParamByName("MOTIVO").SetAsString(Motivo);
  q.ParamByName("MOTIVO_OUTROS").SetAsString(outros);
  q.ParamByName("TIPO_EMISSAO").SetAsFloat(TipoEmissao);
  q.ParamByName("USUARIO").SetAsString(Usuario);
  q.ParamByName("ID_USUARIO").SetAsFloat(IdUsuario);
  q.ParamByName("CONTINGENCIA_FORMA").SetAsString(ContingenciaForma);
  q.ParamByName("CODIGO_EMPRESA").SetAsFloat(CodigoEmpresa);
  q.ExecSQL();
}

}  // namespace nf::edoc
