// The work after a send or an e-mail resend on the load-list page: the
// carrier e-mail and the expedition file.
//
// Carrier e-mail: the authorised selected invoices go under key 15; every
// invoice of their load lists whose carrier takes the e-mail is listed, at
// most 10 to a notice, in the carrier's auto-text; one notice per carrier
// address, each committed by its own block.
//
// Expedition file: for each selected invoice whose client takes it, the
// shipped records (KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC) are written in
// the client's layout into a file created afresh in the private temporary
// folder, one notice with the file attached is queued per client address
// (notice and attachment in one transaction), and the file is deleted.
//
// The data query is SQL built from the layout's rows: a field code is taken
// only when it names a column of the view and is a plain identifier, a
// label only without a double quote; any other layout is refused with its
// format line and nothing runs.
#include <cstdio>
#include <map>

#include "edoc/LayoutExpedicao.h"
#include "edoc/eDoc.h"
#include "edoc/eDocExpedicaoSql.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/office/Files.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Numero;
using consulta::Prepara;
using consulta::Texto;

constexpr const char* kCRLF = "\r\n";

// A whole number as the log lines write it ("77", never "77.0").
std::string Inteiro(double v) { return core::FormatFloat("0", v); }

// Oracle's plain identifier: a letter, then letters, digits, "_", "$", "#".
bool IdentificadorSimples(const std::string& s) {
  // The code goes into the SQL text itself, where a column name cannot be a bound parameter, so
  // only this narrow form is accepted: PESO_BRUTO passes, while "1PESO", "A B" and an empty code
  // fail. The casts to unsigned char are needed because isalpha and isalnum are undefined for
  // negative values, which accented bytes can be.
  if (s.empty() || s.size() > 128 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#') return false;
  return true;
}

// The manager's DUAL statements behind the renderings.
class ConversoesDoGerenciador : public IConversoesExpedicao {
public:
  // Keeps only a reference, so the form must outlive the adapter; both users create it as a local
  // inside one of the form's own methods.
  explicit ConversoesDoGerenciador(TF_eDoc& f) : f_(f) {}
  std::string formatarNumeroMascara(const core::Variant& valor, const std::string& mascara) override {
    return f_.formatarNumeroMascara(valor, mascara);
  }
  std::string formatarDataMascara(const std::string& valor, const std::string& mascara) override {
    return f_.formatarDataMascara(valor, mascara);
  }
  std::string preencherCampoTexto(const std::string& mascara, const core::Variant& valor) override {
    return f_.preencherCampoTexto(mascara, valor);
  }

private:
  TF_eDoc& f_;
};

// The mask of each column of the data query: the n-th field's FORMATO.
std::vector<std::string> MascarasDasColunas(db::TQuery& localiza, double idLayout, int colunas) {
  // Positions count from 1 in layout order, the same order in which the data query lists its
  // columns, so entry i of the result belongs to column i. A position without a row still adds an
  // empty mask, because skipping it would shift all later masks by one column.
  std::vector<std::string> mascaras;
  for (int n = 1; n <= colunas; ++n) {
    // The query must be closed before it can run again with the next position.
    localiza.Close();
    localiza.ParamByName("ID_LAYOUT_ARQUIVO_EXP_REC").SetAsFloat(idLayout);
    localiza.ParamByName("VALOR").SetAsInteger(n);
    localiza.Open();
    mascaras.push_back(localiza.IsEmpty() ? std::string() : Texto(localiza, "FORMATO"));
  }
  return mascaras;
}

// The field being rendered as the format line names it.
std::string CampoEmCurso(int n, const db::TField& campo) { return std::to_string(n) + " - " + campo.FieldName(); }

// The lines of one record under the format's rule table.
std::string LinhaDoRegistro(db::TDataSet& dados, const TFormatoExpedicao& formato,
                            const std::vector<std::string>& mascaras, IConversoesExpedicao& conversoes,
                            std::string& campoEmCurso) {
  // Expects one mask per column of the record. The rule is looked up by the format's letter and
  // the 1-based position, the mask by the 0-based index, and the last column is flagged so the
  // renderer can treat the end of the line differently.
  std::string linha;
  int n = dados.FieldCount();
  for (int i = 0; i < n; ++i) {
    const db::TField& campo = dados.Fields()[i];
    // Set before rendering, so that if the conversion throws, the handler in gerarArquivoExpedicao
    // can name the field that failed.
    campoEmCurso = CampoEmCurso(i + 1, campo);
    linha += RenderizarCampoExpedicao(RegraExpedicao(formato.letra, i + 1), formato, campo, mascaras[i], i == n - 1,
                                      conversoes);
  }
  return linha + kCRLF;
}

// J: one object per record, a pair per column named by its label.
std::string TextoJsonExpedicao(db::TDataSet& dados, const std::vector<std::string>& mascaras,
                               std::string& campoEmCurso) {
  // The opening bracket is one character, so a longer text means a record has already been written
  // and a comma is due. Two records give [{...},{...}], and an empty dataset gives [].
  std::string texto = "[";
  for (dados.First(); !dados.Eof(); dados.Next()) {
    if (texto.size() > 1) texto += ",";
    texto += "{";
    for (int i = 0; i < dados.FieldCount(); ++i) {
      const db::TField& campo = dados.Fields()[i];
      campoEmCurso = CampoEmCurso(i + 1, campo);
      if (i > 0) texto += ",";
      texto += TextoJson(campo.FieldName()) + ":";
      // Numbers are written without quotes and with a dot as decimal separator whatever the
      // regional settings, since JSON accepts nothing else. A null number becomes 0.
      if (ColunaNumerica(campo.DataType())) {
        texto += core::FloatToStr(campo.IsNull() ? 0.0 : campo.AsFloat(), core::DotFormatSettings());
        continue;
      }
      // A column whose label marks it as fixed text takes its value from the mask, not from the
      // data.
      std::string valor = RotuloTextoFixo(campo.FieldName()) ? mascaras[i] : campo.AsString();
      core::TDateTime data;
      // The test is on the value's text rather than the column's type: whatever parses as a date
      // is written with the column's mask, and the rest goes out as it is.
      if (core::TryStrToDate(valor, data)) valor = core::FormatDateTime(mascaras[i], data);
      texto += TextoJson(valor);
    }
    texto += "}";
  }
  return texto + "]" + kCRLF;
}

}  // namespace

// Gives each member query its SQL and must run before the methods below, which only set parameters
// and open or execute. The data query is not among them because its text depends on the layout and
// is built anew for each invoice.
void TF_eDoc::PreparaConsultasExpedicao() {
  Prepara(Q_ClienteExpedicao, "Q_ClienteExpedicao", sql::Q_ClienteExpedicao);
  Prepara(Q_VerificaLayoutExp, "Q_VerificaLayoutExp", sql::Q_VerificaLayoutExp);
  Prepara(Q_LayoutArquivoCampos, "Q_LayoutArquivoCampos", sql::Q_LayoutArquivoCampos);
  Prepara(Q_LocalizaFormatoCampo, "Q_LocalizaFormatoCampo", sql::Q_LocalizaFormatoCampo);
  Prepara(Q_FormatoLayout, "Q_FormatoLayout", sql::Q_FormatoLayout);
  Prepara(Q_ColunasDadosExpedicao, "Q_ColunasDadosExpedicao", sql::Q_ColunasDadosExpedicao);
  Prepara(Q_AutoTextoExpedicao, "Q_AutoTextoExpedicao", sql::Q_AutoTextoExpedicao);
  Prepara(Q_PedidoNotaExpedicao, "Q_PedidoNotaExpedicao", sql::Q_PedidoNotaExpedicao);
  Prepara(qryInserirNotificacoes, "qryInserirNotificacoes", sql::qryInserirNotificacoes);
  Prepara(qryInserirAnexoNotificacao, "qryInserirAnexoNotificacao", sql::qryInserirAnexoNotificacao);
  Prepara(Q_FormatarNumeroMascara, "Q_FormatarNumeroMascara", sql::Q_FormatarNumeroMascara);
  Prepara(Q_FormatarDataMascara, "Q_FormatarDataMascara", sql::Q_FormatarDataMascara);
  Prepara(Q_PreencherCampoTexto, "Q_PreencherCampoTexto", sql::Q_PreencherCampoTexto);
  Prepara(Q_Transportadora, "Q_Transportadora", sql::Q_Transportadora);
  Prepara(qryAutoTexto, "qryAutoTexto", sql::qryAutoTexto);
  Prepara(Q_DadosEmailTransp, "Q_DadosEmailTransp", sql::Q_DadosEmailTransp);
  Prepara(Q_InserirNotificacao, "Q_InserirNotificacao", sql::Q_InserirNotificacao);
}

// --- carrier e-mail -----------------------------------------------------------------------------

void TF_eDoc::EnviarEmailTransportadora(db::TDataSet& selecao) {
  // The list under key 15 is emptied first, otherwise invoices from an earlier send would be
  // included again.
  LimpaClausulaIn(15);
  for (selecao.First(); !selecao.Eof(); selecao.Next())
    if (Texto(selecao, "SITUACAO") == "A") InsereClausulaIn(15, selecao.FieldByName("ID_NOTA_FISCAL").Value());
  // Closing first forces the query to run again with the list just filled.
  Q_Transportadora.Close();
  Q_Transportadora.Open();
  if (Q_Transportadora.IsEmpty()) return;
  exibirLog("Enviando e-mail para Transportadora ...", ui::clBlack);

  // Each notice's key is an invoice of its own load list: the last selected
  // one there (the selection's last row when one load list is sent), else
  // the notice's first invoice.
  std::map<double, double> romaneioDaNota, chaveDoRomaneio;
  // Maps each listed invoice to its load list; rows without an invoice have nothing to map and are
  // skipped.
  for (Q_Transportadora.First(); !Q_Transportadora.Eof(); Q_Transportadora.Next())
    if (!Q_Transportadora.FieldByName("ID_NOTA_FISCAL").IsNull())
      romaneioDaNota[Numero(Q_Transportadora, "ID_NOTA_FISCAL")] = Numero(Q_Transportadora, "SEQUENCIAL_ROMANEIO");
  core::Variant empresa;
  // Later rows overwrite earlier ones, which is how the last selected invoice wins. If load list 7
  // holds invoices 101, 102 and 103, and 101 and 102 were selected in that order, its key is 102.
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    empresa = selecao.FieldByName("CODIGO_EMPRESA").Value();
    auto r = romaneioDaNota.find(Numero(selecao, "ID_NOTA_FISCAL"));
    if (r != romaneioDaNota.end()) chaveDoRomaneio[r->second] = r->first;
  }

  double romaneio = 0, transportadora = 0, chave = 0;
  std::string lista, assunto, mensagem;
  int contador = 0;
  // Both flags are on, so every occurrence of a marker is replaced and its upper or lower case
  // does not matter.
  auto substitui = [](const std::string& texto, const char* marca, const std::string& valor) {
    return core::StringReplace(texto, marca, valor, true, true);
  };
  // Walks the rows once, gathering invoices into lista and closing a notice when the load list
  // changes or the notice is full. The rows of one load list must therefore come together from the
  // query.
  Q_Transportadora.First();
  while (!Q_Transportadora.Eof()) {
    // Zero means that a new notice is starting, so the auto-text, the addresses and the key are
    // loaded once per notice and not per invoice. The continuation of a long load list passes here
    // again, because romaneio is reset after each notice.
    if (romaneio == 0) {
      qryAutoTexto.Close();
      qryAutoTexto.ParamByName("ID_AUTO_TEXTO").SetAsFloat(Numero(Q_Transportadora, "ID_AUTO_TEXTO"));
      qryAutoTexto.Open();
      Q_DadosEmailTransp.Close();
      Q_DadosEmailTransp.ParamByName("SEQUENCIAL_TRANSPORTADORA")
          .SetAsFloat(Numero(Q_Transportadora, "SEQUENCIAL_TRANSPORTADORA"));
      Q_DadosEmailTransp.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
      Q_DadosEmailTransp.Open();
      double r = Numero(Q_Transportadora, "SEQUENCIAL_ROMANEIO");
      auto c = chaveDoRomaneio.find(r);
      // A load list with no selected invoice in the map falls back to the invoice on the current
      // row, the first of this notice.
      chave = c != chaveDoRomaneio.end() ? c->second : Numero(Q_Transportadora, "ID_NOTA_FISCAL");
      assunto = qryAutoTexto.IsEmpty() ? std::string() : Texto(qryAutoTexto, "ASSUNTO");
      mensagem = qryAutoTexto.IsEmpty() ? std::string() : Texto(qryAutoTexto, "MENSAGEM");
      // The markers known at the start are filled in both subject and message; the invoice list's
      // marker has to wait until the list is complete.
      for (std::string* t : {&assunto, &mensagem}) {
        *t = substitui(*t, "<placa_veiculo>", Texto(Q_Transportadora, "PLACA_VEICULO"));
        *t = substitui(*t, "<sequencial_romaneio>", Inteiro(r));
        *t = substitui(*t, "<razao_social_empresa>",
                       Q_DadosEmailTransp.IsEmpty() ? std::string() : Texto(Q_DadosEmailTransp, "RAZAO_SOCIAL"));
        *t = substitui(*t, "<razao_social_transportadora>", Texto(Q_Transportadora, "RAZAO_SOCIAL"));
      }
    }
    // A null issue date is written as blank rather than as the zero date.
    const db::TField& emissao = Q_Transportadora.FieldByName("DATA_EMISSAO");
    lista += "     Pedido: " + Texto(Q_Transportadora, "SEQUENCIAL_PEDIDO") + kCRLF + "     Nota: " +
             Texto(Q_Transportadora, "NOTA_SAIDA") + kCRLF + "     Data: " +
             (emissao.IsNull() ? std::string() : core::FormatDateTime("dd/mm/yyyy", emissao.AsDateTime())) + kCRLF +
             "     Chave de Acesso: " + Texto(Q_Transportadora, "CHAVE_ACESSO") + kCRLF +
             "     Peso Bruto: " + Texto(Q_Transportadora, "PESO_BRUTO") + " Kg " + kCRLF +
             "     Valor Total: R$ " + Texto(Q_Transportadora, "VALOR_TOTAL") + kCRLF + kCRLF;
    // Kept before Next, because the test that follows compares the row just listed with the one
    // after it, and the log lines still need these numbers once the cursor has moved.
    romaneio = Numero(Q_Transportadora, "SEQUENCIAL_ROMANEIO");
    transportadora = Numero(Q_Transportadora, "SEQUENCIAL_TRANSPORTADORA");
    ++contador;
    Q_Transportadora.Next();
    bool mesmoRomaneio = !Q_Transportadora.Eof() && Numero(Q_Transportadora, "SEQUENCIAL_ROMANEIO") == romaneio;
    // contador already includes the row just listed, so the tenth closes the notice. A load list
    // of 23 invoices gives notices of 10, 10 and 3, the first two ending in CONTINUE...; one of
    // exactly 10 gives a single notice without it.
    if (mesmoRomaneio && contador <= 9) continue;

    if (mesmoRomaneio) lista += "CONTINUE...";
    contador = 0;
    // The list is put into a copy of the message, and only now that it is complete.
    std::string texto = substitui(mensagem, "<lista_dados_notas>", lista);
    if (qryAutoTexto.IsEmpty()) {
      exibirLog("Texto de E-mail da Transportadora (" + Inteiro(transportadora) + ") não configurado!", ui::clBlack);
    } else if (Q_DadosEmailTransp.IsEmpty()) {
      exibirLog("Nenhum e-mail da Transportadora (" + Inteiro(transportadora) + ") configurado!", ui::clBlack);
    } else {
      // Becomes true once at least one address got its notice, so the success line is not logged
      // when every insert failed.
      bool enviou = false;
      for (Q_DadosEmailTransp.First(); !Q_DadosEmailTransp.Eof(); Q_DadosEmailTransp.Next()) {
        try {
          db::TQuery& q = Q_InserirNotificacao;
          // Each address gets its own notice and therefore its own sequence value.
          q.ParamByName("ID_NOTIFICACAO").SetAsFloat(ProximoValorSequencia("KORVA.SQ_NOTIFICACAO"));
          q.ParamByName("ID_PROCESSO_NOTIFICACAO").SetValue(qryAutoTexto.FieldByName("ID_PROCESSO_NOTIFICACAO").Value());
          q.ParamByName("TIPO").SetAsString("E");
          q.ParamByName("REMETENTE").SetAsString(Texto(Q_DadosEmailTransp, "REMETENTE"));
          q.ParamByName("DESTINATARIO").SetAsString(Texto(Q_DadosEmailTransp, "DESTINO"));
          q.ParamByName("ASSUNTO").SetAsString(assunto);
          q.ParamByName("MENSAGEM").SetAsMemo(texto);
          q.ParamByName("TABELA").SetAsString("KORVA_NFE.NOTA_FISCAL");
          q.ParamByName("CHAVE").SetAsString(Inteiro(chave));
          q.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
          q.ExecSQL();
          enviou = true;
        } catch (const core::EAbort&) {
          throw;
        } catch (const std::exception&) {
          // A failure at one address is logged and the loop goes on, so the carrier's other
          // addresses still get their notices.
          exibirLog("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário", ui::clBlack);
        }
      }
      if (enviou)
        exibirLog("E-mail do Romaneio (" + Inteiro(romaneio) + ") enviado para Transportadora (" +
                      Inteiro(transportadora) + ").",
                  ui::clBlack);
    }
    // Zero makes the next row start a notice of its own, and the list is emptied so that invoices
    // already sent are not repeated.
    romaneio = 0;
    lista.clear();
  }
  exibirLog("Envio de email para Transportadora finalizado.", ui::clBlack);
}

// --- expedition file ----------------------------------------------------------------------------

void TF_eDoc::enviarArquivosExpedicao(db::TDataSet& selecao) {
  // Clearing the flag together with the red line keeps the closing message from announcing success
  // after a refusal.
  auto vermelha = [this](const std::string& texto) {
    FcontrolaExibicaoMSGExpedicao = 0;
    exibirLog(texto, ui::clRed);
  };
  // Keeps the two opening log lines to one appearance per run, and only when some client actually
  // takes the file.
  bool configurando = false;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    // Starts at 0 for each invoice, is raised by gerarArquivoExpedicao once there are records to
    // write, and drops back to 0 there when the layout is refused or the client has no address.
    FcontrolaExibicaoMSGExpedicao = 0;
    double entidade = Numero(selecao, "ID_ENTIDADE_DEST");
    Q_ClienteExpedicao.Close();
    Q_ClienteExpedicao.ParamByName("ID_ENTIDADE").SetAsFloat(entidade);
    Q_ClienteExpedicao.Open();
    bool cliente = !Q_ClienteExpedicao.IsEmpty();
    // Without a client row the layout is 0; the check below still runs with that value, and the
    // invoice is passed over further down.
    double layout = cliente ? Numero(Q_ClienteExpedicao, "ID_LAYOUT_ARQUIVO_EXP_REC") : 0;
    Q_VerificaLayoutExp.Close();
    Q_VerificaLayoutExp.ParamByName("id_layout_parameto").SetAsFloat(layout);
    Q_VerificaLayoutExp.Open();
    std::string verificacao = Q_VerificaLayoutExp.IsEmpty() ? std::string() : Texto(Q_VerificaLayoutExp, "QUERY");
    std::string inicio = "Arquivo Expedição não enviado porque o Layout " + Inteiro(layout) +
                         " parametrizado nas Preferências do Cliente " + Inteiro(entidade);
    // The check query answers with a code: A for a layout that is not active and B for one of
    // another type. Both are reported before the client's own send flag is looked at.
    if (verificacao == "A") {
      vermelha(inicio + " não está Ativo.");
      continue;
    }
    if (verificacao == "B") {
      vermelha(inicio + " não é do tipo Expedição.");
      continue;
    }
    if (!cliente || Numero(Q_ClienteExpedicao, "ENVIAR_ARQUIVO_EXPEDICAO_EMAIL") != 1) continue;
    if (!configurando) {
      exibirLog("Configurando Layout Da Expedição para envio de email...", ui::clBlack);
      exibirLog("Carregando parâmetros...", ui::clBlack);
      configurando = true;
    }
    Q_LayoutArquivoCampos.Close();
    Q_LayoutArquivoCampos.ParamByName("ID_LAYOUT_ARQUIVO_EXP_REC").SetAsFloat(layout);
    Q_LayoutArquivoCampos.Open();
    // A layout without fields would leave the data query with an empty column list, so the invoice
    // is passed over.
    if (Q_LayoutArquivoCampos.IsEmpty()) continue;
    gerarArquivoExpedicao(Q_LayoutArquivoCampos, Texto(selecao, "NUMERO_DOCUMENTO"),
                          selecao.FieldByName("CODIGO_EMPRESA").Value(), Texto(selecao, "NOME_DEST"), layout,
                          Numero(selecao, "ID_NOTA_FISCAL"), entidade);
  }
  if (FcontrolaExibicaoMSGExpedicao == 1 && vExisteAutoTexto)
    exibirLog("Envio de email com o Layout da Expedição finalizado.", ui::clBlack);
}

// Turns one invoice into a file and its notices: the layout's fields become a SELECT, its rows are
// rendered in the layout's format, the file is written, one notice per client address is queued,
// and the file is removed. A bad field, or an invoice without records, ends the work before any
// file exists.
void TF_eDoc::gerarArquivoExpedicao(db::TQuery& campos, const std::string& numeroDocumento,
                                    const core::Variant& empresa, const std::string&, double idLayout,
                                    double idNota, double idEntidade) {
  // Shared by the checks on the layout and by the handler at the end, so a bad definition and a
  // failed conversion reach the user in the same words, with the field named as "position -
  // label".
  auto formatoComProblema = [this](const std::string& campo, const std::string& mensagem) {
    FcontrolaExibicaoMSGExpedicao = 0;
    exibirLog("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado "
              "possui o campo " +
                  campo + " com problema de formato." +
                  " Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! " + mensagem,
              ui::clRed);
  };
  Q_email.Close();
  Q_email.ParamByName("ID_ENTIDADE").SetAsFloat(idEntidade);
  Q_email.Open();

  // The data query, one line per field in layout order.
  Q_ColunasDadosExpedicao.Close();
  Q_ColunasDadosExpedicao.Open();
  db::TQuery dados;
  Prepara(dados, "Q_DadosLayoutExpedicao");
  // Holds back the handling of text changes until EndUpdate, so the parameters are taken from the
  // finished statement; ParamByName below depends on that.
  dados.SQL.BeginUpdate();
  dados.SQL.Add("SELECT");
  int n = 0;
  for (campos.First(); !campos.Eof(); campos.Next()) {
    ++n;
    std::string codigo = Texto(campos, "CAMPO");
    std::string rotulo = Texto(campos, "DESCRICAO");
    std::string campo = std::to_string(n) + " - " + rotulo;
    // Both tests are needed: the first makes the code fit to stand in the SQL text, the second
    // makes sure that the view has such a column. Returning here means that the unfinished
    // statement is never opened.
    if (!IdentificadorSimples(codigo) || !Q_ColunasDadosExpedicao.FindField(codigo)) {
      formatoComProblema(campo, "O campo \"" + codigo + "\" não é um campo de KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC.");
      return;
    }
    // The label becomes a quoted column alias, which a double quote would end early and which
    // Oracle does not allow to be empty. It comes back as FieldName, and so serves as JSON key, as
    // heading and in the error messages.
    if (rotulo.empty() || rotulo.find('"') != std::string::npos) {
      formatoComProblema(campo, "A descrição do campo " + codigo + " não pode ser vazia nem conter aspas duplas.");
      return;
    }
    // Only the first field goes without a comma: the lines read TMP.PESO AS "Peso", then
    // ,TMP.VALOR AS "Valor".
    dados.SQL.Add((n == 1 ? "  TMP." : " ,TMP.") + codigo + " AS \"" + rotulo + "\"");
  }
  for (const char* linha : sql::kFimDadosExpedicao) dados.SQL.Add(linha);
  dados.SQL.EndUpdate();
  db::TParam& id = dados.ParamByName("ID_NOTA_FISCAL");
  id.SetParamType(db::TParamType::ptInput);
  id.SetAsFloat(idNota);
  dados.Open();
  // Without shipped records nothing is written or queued; the user only gets the red line.
  if (dados.IsEmpty()) {
    FcontrolaExibicaoMSGExpedicao = 0;
    exibirLog("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora para "
              "envio do Arquivo por E-mail!",
              ui::clRed);
    return;
  }

  FcontrolaExibicaoMSGExpedicao = 1;
  // Cleared so that an error raised before any field is rendered does not name a field from an
  // earlier invoice.
  vCampoLayoutExpedicao.clear();
  std::string arquivo;
  // Takes the path by reference because it is assigned only later and then replaced by the one
  // CreateTempFile returns. This covers the ways out by exception; on the normal road the file is
  // already deleted below, and the second attempt finds nothing.
  core::ScopeGuard apaga([&arquivo] {
    if (!arquivo.empty()) std::remove(arquivo.c_str());
  });
  try {
    // A null pointer means that the layout's format is not known, so each use of formato below is
    // guarded.
    const TFormatoExpedicao* formato = FormatoExpedicao(retornarFormatoLayout(idLayout));
    std::string nome = "EXPEDICAO_NF" + numeroDocumento + (formato ? formato->extensao : "");
    // Created afresh where no one else writes, so it never follows a planted
    // link; without a format there is no file to attach.
    arquivo = office::PrivateTempFolder() + nome;
    std::remove(arquivo.c_str());
    if (formato) {
      arquivo = office::CreateTempFile(nome);
      // Formats of this kind are rendered and written by formatarCampoLayout; for the others the
      // text is built here and written once at the end.
      if (formato->escrita == TEscritaExpedicao::Linhas) {
        formatarCampoLayout(dados, std::string(1, formato->letra), idLayout, arquivo);
      } else {
        std::vector<std::string> mascaras = MascarasDasColunas(Q_LocalizaFormatoCampo, idLayout, dados.FieldCount());
        std::string texto;
        if (formato->escrita == TEscritaExpedicao::Json) {
          texto = TextoJsonExpedicao(dados, mascaras, vCampoLayoutExpedicao);
        } else {
          // The heading line joins the column labels with semicolons, none after the last: labels
          // Nota and Peso give "Nota;Peso".
          for (int i = 0; i < dados.FieldCount(); ++i) texto += (i ? ";" : "") + dados.Fields()[i].FieldName();
          texto += kCRLF;
          ConversoesDoGerenciador conversoes(*this);
          for (dados.First(); !dados.Eof(); dados.Next())
            texto += LinhaDoRegistro(dados, *formato, mascaras, conversoes, vCampoLayoutExpedicao);
        }
        // The text is converted as a whole just before writing, so all the rendering above works
        // on text that is not yet in Windows-1252.
        office::WriteFile(arquivo, ParaWindows1252(texto));
      }
    }
    // Every call reads the file again for its attachment, so it may be deleted only after the last
    // address.
    for (Q_email.First(); !Q_email.Eof(); Q_email.Next())
      enviarArquivoExpedicaoEmail(arquivo, Texto(Q_email, "EMAIL"), empresa, numeroDocumento, Inteiro(idNota));
    std::remove(arquivo.c_str());
    if (Q_email.IsEmpty()) {
      FcontrolaExibicaoMSGExpedicao = 0;
      exibirLog("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do "
                "documento " +
                    numeroDocumento + "!",
                ui::clRed);
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // vCampoLayoutExpedicao holds the field last begun, which is the one that failed when the
    // error comes from rendering.
    formatoComProblema(vCampoLayoutExpedicao, e.what());
  }
}

// Renders all records of a line format and writes them to arquivo, which the caller has already
// created. An unknown format or one of another kind is ignored without writing. The field in
// progress is left in vCampoLayoutExpedicao for the caller's error message.
void TF_eDoc::formatarCampoLayout(db::TDataSet& dados, const std::string& formato, double idLayout,
                                  const std::string& arquivo) {
  const TFormatoExpedicao* f = FormatoExpedicao(formato);
  if (!f || f->escrita != TEscritaExpedicao::Linhas) return;
  std::vector<std::string> mascaras = MascarasDasColunas(Q_LocalizaFormatoCampo, idLayout, dados.FieldCount());
  ConversoesDoGerenciador conversoes(*this);
  std::string texto;
  for (dados.First(); !dados.Eof(); dados.Next())
    texto += LinhaDoRegistro(dados, *f, mascaras, conversoes, vCampoLayoutExpedicao);
  office::WriteFile(arquivo, ParaWindows1252(texto));
}

// Gives the format stored for the layout, or an empty string when the layout has no row.
std::string TF_eDoc::retornarFormatoLayout(double idLayout) {
  Q_FormatoLayout.Close();
  Q_FormatoLayout.ParamByName("ID_LAYOUT_ARQUIVO_EXP_REC").SetAsFloat(idLayout);
  Q_FormatoLayout.Open();
  return Q_FormatoLayout.IsEmpty() ? std::string() : Texto(Q_FormatoLayout, "FORMATO");
}

// Only the mask's length matters here: a mask of five characters asks for a width of 5. Oracle
// treats an empty string as NULL, so a single blank is sent in its place.
std::string TF_eDoc::preencherCampoTexto(const std::string& mascara, const core::Variant& valor) {
  std::string texto = Texto(valor);
  Q_PreencherCampoTexto.Close();
  Q_PreencherCampoTexto.ParamByName("VALOR").SetAsString(texto.empty() ? " " : texto);
  Q_PreencherCampoTexto.ParamByName("TAMANHO").SetAsInteger(static_cast<int>(core::Length(mascara)));
  Q_PreencherCampoTexto.Open();
  std::string r = Texto(Q_PreencherCampoTexto.Fields()[0]);
  Q_PreencherCampoTexto.Close();
  return r;
}

// The database does the formatting, with a dot as decimal mark. A comma in the mask is turned into
// a dot on the way in, FM is dropped, and the comma is put back afterwards: with mask "FM9990,00"
// the statement gets "9990.00", and a result of "12.50" is returned as "12,50".
std::string TF_eDoc::formatarNumeroMascara(const core::Variant& valor, const std::string& mascara) {
  std::string modelo = core::StringReplace(core::StringReplace(mascara, ",", "."), "FM", "");
  Q_FormatarNumeroMascara.Close();
  Q_FormatarNumeroMascara.ParamByName("VALOR").SetValue(valor);
  Q_FormatarNumeroMascara.ParamByName("MASCARA").SetAsString(modelo);
  Q_FormatarNumeroMascara.Open();
  std::string r = Texto(Q_FormatarNumeroMascara.Fields()[0]);
  Q_FormatarNumeroMascara.Close();
  if (mascara.find(',') != std::string::npos) r = core::StringReplace(r, ".", ",");
  return r;
}

// The value travels as text and the mask has its commas turned into dots; unlike the number
// version, the result is returned without changing them back.
std::string TF_eDoc::formatarDataMascara(const std::string& valor, const std::string& mascara) {
  Q_FormatarDataMascara.Close();
  Q_FormatarDataMascara.ParamByName("VALOR").SetAsString(valor);
  Q_FormatarDataMascara.ParamByName("MASCARA").SetAsString(core::StringReplace(mascara, ",", "."));
  Q_FormatarDataMascara.Open();
  std::string r = Texto(Q_FormatarDataMascara.Fields()[0]);
  Q_FormatarDataMascara.Close();
  return r;
}

// Queues one notice for one address with the file attached. Errors from the inserts are logged and
// not thrown, so the caller goes on to the next address; only an abort passes through.
void TF_eDoc::enviarArquivoExpedicaoEmail(const std::string& arquivo, const std::string& email,
                                          const core::Variant& empresa, const std::string&,
                                          const std::string& idNota) {
  Q_AutoTextoExpedicao.Close();
  Q_AutoTextoExpedicao.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
  Q_AutoTextoExpedicao.Open();
  // Kept in a member because enviarArquivosExpedicao reads it after its loop to decide on the
  // closing message.
  vExisteAutoTexto = !Q_AutoTextoExpedicao.IsEmpty();
  if (!vExisteAutoTexto) {
    exibirLog("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi configurado! "
              "Por favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!",
              ui::clRed);
    return;
  }
  // The invoice's own order, whatever row the load-list grid is on.
  Q_PedidoNotaExpedicao.Close();
  Q_PedidoNotaExpedicao.ParamByName("ID_NOTA_FISCAL").SetAsFloat(core::StrToFloatDef(idNota, 0));
  Q_PedidoNotaExpedicao.Open();
  // An invoice without an order still gets its notice, with the marker replaced by nothing.
  std::string pedido = Q_PedidoNotaExpedicao.IsEmpty() ? std::string() : Texto(Q_PedidoNotaExpedicao, "NUMERO_PEDIDO");
  std::string mensagem =
      core::StringReplace(Texto(Q_AutoTextoExpedicao, "MENSAGEM"), "<NUMERO_PEDIDO>", pedido, true, true);
  std::string assunto =
      core::StringReplace(Texto(Q_AutoTextoExpedicao, "ASSUNTO"), "<NUMERO_PEDIDO>", pedido, true, true);

  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  try {
    // A transaction that is already open is joined rather than started again; the Commit or
    // Rollback below then also settles whatever was pending in it.
    if (!banco.InTransaction()) banco.StartTransaction();
    // The same number goes into both inserts and ties the attachment to its notice.
    double id = ProximoValorSequencia("KORVA.SQ_NOTIFICACAO");
    db::TQuery& q = qryInserirNotificacoes;
    q.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
    q.ParamByName("REMETENTE").SetAsString(Texto(Q_AutoTextoExpedicao, "REMETENTE_DEFAULT"));
    q.ParamByName("DESTINATARIO").SetAsString(email);
    q.ParamByName("ASSUNTO").SetAsString(assunto);
    q.ParamByName("MENSAGEM").SetAsMemo(mensagem);
    q.ParamByName("CHAVE").SetAsString(idNota);
    q.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    q.ExecSQL();
    db::TQuery& a = qryInserirAnexoNotificacao;
    a.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
    a.ParamByName("ANEXO").SetAsBlob(office::ReadFile(arquivo));
    // Stores only the name after the last slash. Without a slash, rfind gives npos, and adding 1
    // wraps to 0, so the whole string is used.
    a.ParamByName("NOME_ARQUIVO").SetAsString(arquivo.substr(arquivo.rfind('/') + 1));
    a.ExecSQL();
    banco.Commit();
  } catch (const core::EAbort&) {
    // Undoes the notice together with its attachment, so neither is left without the other. The
    // test is there because the failure may have come before the transaction was started.
    if (banco.InTransaction()) banco.Rollback();
    throw;
  } catch (const std::exception& e) {
    std::string mensagemErro = e.what();
    if (banco.InTransaction()) banco.Rollback();
    exibirLog("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: " + mensagemErro,
              ui::clRed);
  }
}

}  // namespace nf::edoc
