// The boleto form's slips on paper or screen: a stored slip written back to
// the temporary folder, opened or printed; the files of a run merged into
// "Merge.pdf"; and the laser print of the form's button, which draws a new
// nosso número per receivable and prints through the boleto component (or
// the outside engine) without storing anything.
#include <filesystem>

#include "boletos/EdocImpressaoBoleto.h"
#include "boletos/GerenciadorEDocBoleto.h"
#include "boletos/MensagemNossoNumero.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "platform/ui/Dialogs.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::boletos {

namespace {

using consulta::Prepara;

// The stored name as a plain file name of the temporary folder: its last
// part only (the name comes from the database), cleaned of the characters
// a file name may not hold; "" when nothing usable is left.
std::string NomeArquivoGuardado(const std::string& guardado) {
  std::string nome = core::Trim(guardado);
  const size_t barra = nome.find_last_of("/\\");
  if (barra != std::string::npos) nome.erase(0, barra + 1);
  nome = core::Trim(AjustaNomeArquivo(nome));
  std::string semNulos;
  for (char c : nome)
    if (c != '\0') semNulos += c;
  if (semNulos == "." || semNulos == "..") return "";
  return semNulos;
}

}  // namespace

void TF_eDocImpressaoBoleto::Recusa(const std::string& texto, const std::string& textoExcecao) {
  if (ImpressaoBoletoPelaTelaTituloReceber) throw core::Exception(textoExcecao.empty() ? texto : textoExcecao);
  ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
  // Still silent for whoever shows aborts; the manager writes the text in
  // its log and goes on with its later steps.
  throw core::EAbort(texto);
}

// --- stored slips ---------------------------------------------------------------------------------

std::string TF_eDocImpressaoBoleto::NomeArquivoBoletoTemporario(double SequencialTitulo) {
  std::string digitos;
  for (char c : core::DateTimeToStr(core::Now()))
    if (c >= '0' && c <= '9') digitos += c;
  return "Tit" + core::FloatToStr(SequencialTitulo) + digitos + ".pdf";
}

std::string TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo) {
  std::string resultado;
  try {
    db::TQuery q;
    Prepara(q, "Q_CarregaBoleto").SQL.SetText(
        "SELECT /*PRG# 0000*/ T.BOLETO_IMPRESSO, T.NOME_ARQUIVO\n"
        "  FROM KORVA_FIN.TITULO_RECEBER_BOLETO T\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
        " ORDER BY T.DATA_CRIACAO DESC");
    q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(SequencialTitulo);
    q.Open();
    if (q.IsEmpty()) return "";
    std::string nome = NomeArquivoGuardado(q.FieldByName("NOME_ARQUIVO").AsString());
    if (nome.empty()) nome = NomeArquivoBoletoTemporario(SequencialTitulo);
    // A file (or link) of that name is replaced by a new file, never
    // written through.
    const std::string caminho = office::CreateTempFile(nome);
    office::WriteFile(caminho, q.FieldByName("BOLETO_IMPRESSO").AsString());
    resultado = caminho;
  } catch (const std::exception&) {
    return "";
  }
  return resultado;
}

bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar) {
  try {
    const std::string caminho = carregarBoleto(SequencialTitulo);
    if (caminho.empty()) return false;
    if (Visualizar)
      AbreArquivo(caminho);
    else
      ImprimeArquivo(caminho);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TF_eDocImpressaoBoleto::ImprimeBoletosGerados(const std::vector<std::string>& Boletos) {
  try {
    std::string modo;
    {
      db::TQuery q;
      Prepara(q, "Q_ModoEmissao").SQL.SetText(
          "SELECT /*PRG# 9070*/ F.MODO_EMISSAO_DOCUMENTO_EDOC\n"
          "  FROM KORVA_RH.FUNCIONARIO F\n"
          " WHERE TRIM(F.USERNAME) = TRIM(USER)");
      q.Open();
      if (!q.IsEmpty()) modo = q.FieldByName("MODO_EMISSAO_DOCUMENTO_EDOC").AsString();
    }
    // The merge refuses an empty list; the old merge server made no file
    // for it, which is the "nothing to print" answer below.
    const std::string mesclado = Boletos.empty() ? std::string() : MesclaArquivosPDF(Boletos, "Merge.pdf");
    if (mesclado.empty()) {
      if (ImpressaoBoletoPelaTelaTituloReceber) return false;
      ui::MessageDlg("Nenhum Boleto a Ser Impresso!", ui::TMsgDlgType::mtInformation, ui::mbOK);
    } else if (modo == "V" || Imprimir == 0) {
      AbreArquivo(mesclado);
    } else {
      ImprimeArquivo(mesclado);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// --- the laser print -----------------------------------------------------------------------------

void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick(ui::TObject*) {
  db::TQuery& q = Q_Impressao_Boleto_Laser;
  q.Close();
  IGerenciadorEDocBoleto& gerenciador = GerenciadorEDocBoleto();
  q.SQL.SetText(gerenciador.Existe() && gerenciador.AbaNFeVisivel() ? sql_boleto_avulso : sql_boleto_laser);
  HabilitaBlocosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
  HabilitaBlocosSQL(q, {"CRITERIO-01"}, true);
  q.SQL.Add(" ORDER BY t.nota_saida ");
  q.ParamByName("DATA_BASE").SetAsDateTime(RetornaDataServidor());
  q.ParamByName("OPCAO_VALOR").SetAsInteger(0);
  q.Open();

  if (q.IsEmpty()) Recusa("Não há boletos a serem impressos!");
  if (q.FieldByName("CODIGO_BANCO").IsNull())
    Recusa("O título referente a nota " + q.FieldByName("NOTA_SAIDA").AsString() +
           " não esta relacionado a nenhum banco!");
  if (q.FieldByName("CONTA_CORRENTE_DEFAULT").IsNull())
    Recusa("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!");
  if (!VerificaDLLDisponivel("PDFSplitMerge.DLL") || !VerificaDLLDisponivel("pdfkit.dll")) {
    bool instalado = false;
    try {
      instalado = InstalaDLLsPDF(false);
    } catch (const std::exception&) {
    }
    if (!instalado) {
      const std::string aviso =
          "É necessário Registrar as Dlls PDFSplitMerge.DLL e pdfkit.dll! Por favor, contacte o Setor de T.I. ";
      if (ImpressaoBoletoPelaTelaTituloReceber) throw core::Exception(aviso);
      ui::MessageDlg(aviso, ui::TMsgDlgType::mtError, ui::mbOK);
    }
  }
  AbrirParametros();

  for (q.First(); !q.Eof(); q.Next()) {
    RegistrarTituloCorrente();
    NumeroBoletoTitulo = GerarNossoNumero();
    const bool correspondente = !Banco_Correspondente.IsNull();
    banco_NN = correspondente ? Banco_Correspondente.AsFloat() : Codigo_Banco;
    sequencial_conta =
        correspondente ? conta_correspondente.AsFloat() : q.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat();
    VerificarFaixaNossoNumero(correspondente ? Banco_Correspondente : core::Variant(Codigo_Banco),
                              correspondente ? conta_correspondente
                                             : q.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
    if (q.FieldByName("UTILIZA_COBREBEMX").AsInteger() == 1) {
      if (static_cast<int>(Codigo_Banco) == 104 && !NumeroBoletoTitulo.empty()) NumeroBoletoTitulo.erase(0, 1);
      ImprimirBoletoCobreBemX();
      core::Abort();
    }
    PreencherBoleto(TPreenchimentoBoleto::Laser, 0);
    // The delivery receipt follows the receivable's own company.
    Q_ParametrosFinanceiro.Close();
    Q_ParametrosFinanceiro.ParamByName("CODIGO_EMPRESA").SetValue(q.FieldByName("CODIGO_EMPRESA").Value());
    Q_ParametrosFinanceiro.Open();
    if (!Q_ParametrosFinanceiro.IsEmpty())
      bkBoleto->ImprimeComprovanteEntrega =
          Q_ParametrosFinanceiro.FieldByName("IMPRIME_COMPROVANTE_ENTREGA").AsInteger() == 1 ? aSim : aNao;
    if (Imprimir != 0)
      bkBoleto->Imprimir();
    else
      bkBoleto->Visualizar();
  }
}

}  // namespace nf::boletos
