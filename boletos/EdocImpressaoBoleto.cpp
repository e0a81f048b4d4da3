/*
 * Fills the payment slip (boleto) of the receivable in the current row of Q_Impressao_Boleto_Laser
 * and stores the finished file in the database. CriaComponentes sets the query texts and
 * FormCreate reads the billing and interest methods that later choose between rules. For each row,
 * RegistrarTituloCorrente and AbrirParametros must load the bank, agency and company data before
 * PreencherBoleto builds a new bkBoleto from them. PreencherBoleto expands the bank's observation
 * text, has PreencheInstrucoes append the standard lines and, where the mode asks for it, has
 * MontaLinhasInstrucao cut the result into LinhasInstrucao. GravarBoletoGerado takes eight such
 * lines together with the file. The form's members carry this state between the steps, so the
 * order of calls matters.
 */
#include "boletos/EdocImpressaoBoleto.h"

#include <fstream>
#include <sstream>

#include "boletos/GerenciadorEDocBoleto.h"
#include "boletos/SelecaoBoleto.h"
#include "forms/ImpressaoArquivos.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"
#include "runtime/TextHelpers.h"

namespace nf::boletos {

// A single flag for the whole program, not one per form: FormCreate clears it, so creating another
// form resets it for the forms that already exist.
bool AvisoNotificacaoBoletoExibido = false;

// Gives the pair of codes that GerenciarGeracaoBoleto hands to GerarBoleto. Anything but viewing
// gives "A" and "N"; viewing gives "I" as the second code, with "M" as the first only while the
// manager is showing its NFSe tab.
TOrigemOperacaoBoleto OrigemOperacaoBoleto(TOperacaoBoleto operacao) {
  if (operacao != TOperacaoBoleto::opVisualizar) return {"A", "N"};
  IGerenciadorEDocBoleto& g = GerenciadorEDocBoleto();
  // The order of the tests counts: visibility and tab are asked only once the manager is known to
  // exist, because && stops at the first false.
  if (g.Existe() && g.Visivel() && g.AbaNFSeVisivel()) return {"M", "I"};
  return {"A", "I"};
}

// Pairs each tag of the observation text with the name of the method that replaces it; several
// tags share one method. The list is built on the first call and then returned by reference. An
// entry here changes no text by itself: the replacements are the steps written out in
// SubstituirVariaveisObservacao, so a new tag needs work in both places. Note that "<valor_multa>"
// and "<valor multa>" are separate tags with separate methods.
const std::vector<TVariavelObservacao>& VariaveisObservacaoBoleto() {
  static const std::vector<TVariavelObservacao> v = {
      {"<numero nota>", "SubstituirNumeroNota"},
      {"<numero pedido>", "SubstituirNumeroPedido"},
      {"<codigo cliente>", "SubstituirCodigoClienteAgente"},
      {"<codigo agente>", "SubstituirCodigoClienteAgente"},
      {"<valor abatimento>", "SubstituirValorAbatimento"},
      {"<valor_multa>", "SubstituirValorMulta"},
      {"<dias protesto>", "SubstituirDiasProtesto"},
      {"<valor multa>", "SubstituirMulta"},
      {"<multa>", "SubstituirMulta"},
      {"<percentual multa>", "SubstituirMulta"},
      {"<valor mora diaria>", "SubstituirMoraDiaria"},
      {"<percentual mora diaria>", "SubstituirMoraDiaria"},
      {"<valor desconto>", "SubstituirDesconto"},
      {"<percentual desconto>", "SubstituirDesconto"},
      {"<data desconto>", "SubstituirDataDesconto"},
      {"<data protesto>", "SubstituirDataProtesto"},
  };
  return v;
}

// One row of switches per filling mode, read by PreencherBoleto and PreencheInstrucoes in place of
// tests on the mode itself. Geracao turns on every switch except protestoAntesDaOrdem, and Laser
// is the exact reverse, so a change to one row does not affect the other mode.
const std::vector<TRegrasPreenchimentoBoleto>& RegrasPreenchimentoBoleto() {
  using M = TPreenchimentoBoleto;
  static const std::vector<TRegrasPreenchimentoBoleto> r = {
      {.modo = M::Geracao, .nomeBeneficiario604 = true, .codigoCedentePorBanco = true,
       .guardaTextosHomologacao = true, .protestoMetodoB = true, .semMultaBanco1 = true,
       .protestoAntesDaOrdem = false, .multaPelaOpcao = true, .linhasValorAtualizado = true,
       .linhasGuardadas = true},
      {.modo = M::Laser, .nomeBeneficiario604 = false, .codigoCedentePorBanco = false,
       .guardaTextosHomologacao = false, .protestoMetodoB = false, .semMultaBanco1 = false,
       .protestoAntesDaOrdem = true, .multaPelaOpcao = false, .linhasValorAtualizado = false,
       .linhasGuardadas = false},
  };
  return r;
}

// Looks the mode up by comparing each row's modo, so the order of the rows is free. A mode added
// to the enumeration without a row ends in the exception below instead of running with another
// mode's rules.
const TRegrasPreenchimentoBoleto& RegrasPreenchimento(TPreenchimentoBoleto modo) {
  for (const TRegrasPreenchimentoBoleto& r : RegrasPreenchimentoBoleto())
    if (r.modo == modo) return r;
  throw core::EInternalError("Preenchimento de boleto sem regras");
}

// Keeps only the digits and pads them on the left to 14. A CPF such as "123.456.789-09" has 11
// digits and becomes "00012345678909". Text without a digit gives fifteen zeros, one more than the
// padded width, and 14 digits or more come back unpadded and uncut.
std::string FormatarDocumentoAvalista(const std::string& texto) {
  std::string d;
  for (char c : texto)
    if (c >= '0' && c <= '9') d += c;
  if (d.empty()) return "000000000000000";
  if (d.size() < 14) d.insert(0, 14 - d.size(), '0');
  return d;
}

namespace {

// Replaces every occurrence of de. The search goes on behind the inserted text, so a replacement
// that itself contains de is not expanded again and the loop ends. An empty de would match at
// every position, hence the early return.
std::string Troca(std::string texto, const std::string& de, const std::string& para) {
  if (de.empty()) return texto;
  for (size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size()))
    texto.replace(p, de.size(), para);
  return texto;
}

bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// Two decimals and no thousands separator, unlike the ",0.00" mask used for the abatement and the
// daily charge: 1234.5 shows the digits 1234 and 50.
std::string Numero(double v) { return core::FormatFloat("####0.00", v); }

// At most n characters (not bytes).
std::string Corta(const std::string& texto, size_t n) {
  // Counting and cutting are done on whole code points, so an accented letter that takes several
  // bytes counts once and is never split in the middle.
  std::u32string u = core::ToU32(texto);
  if (u.size() <= n) return texto;
  return core::FromU32(u.substr(0, n));
}

using consulta::Prepara;

// Returns the whole file as bytes. Binary mode keeps the content free of line-end translation,
// which would damage a PDF; a file that cannot be opened raises EInOutError with its path.
std::string LeArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw core::EInOutError("Não foi possível ler o arquivo " + caminho);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Accepts both kinds of separator, so "C:\pdf\b1.pdf" and "/pdf/b1.pdf" both give "b1.pdf"; a name
// without a folder comes back unchanged.
std::string SemPasta(const std::string& caminho) {
  size_t p = caminho.find_last_of("/\\");
  return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

// A number of a field, 0 when null (the original's AsFloat of a null field).
double Valor(db::TDataSet& q, const char* campo) { return q.FieldByName(campo).AsFloat(); }
int Inteiro(db::TDataSet& q, const char* campo) { return static_cast<int>(q.FieldByName(campo).AsInteger()); }
std::string Texto(db::TDataSet& q, const char* campo) { return q.FieldByName(campo).AsString(); }

// A beneficiary code as "000000000" (or "0000000"); a code that is not a
// number raises the conversion's error.
std::string CodigoFormatado(const std::string& mascara, const db::TField& codigo) {
  return core::FormatFloat(mascara, codigo.AsFloat());
}

}  // namespace

// --- the homologation check's view ------------------------------------------------------------

class TF_eDocImpressaoBoleto::VisaoHomologacao : public IFormularioBoletoHomologacao {
public:
  // Keeps only a reference to the form. The form owns this view through homologacao_, so the
  // reference stays valid for the view's whole life, and the view always shows the form's current
  // queries and texts rather than copies.
  explicit VisaoHomologacao(TF_eDocImpressaoBoleto& f) : f_(f) {}
  db::TDataSet& Q_Impressao_Boleto_Laser() override { return f_.Q_Impressao_Boleto_Laser; }
  db::TDataSet& Q_ParametrosFinanceiro() override { return f_.Q_ParametrosFinanceiro; }
  db::TDataSet& Q_Parametros() override { return f_.Q_Parametros; }
  std::string V_ObservacaoBoleto() const override { return f_.V_ObservacaoBoleto(); }
  std::string V_PostoAgencia() const override { return f_.V_PostoAgencia(); }
  std::string V_DadosAgenciaBoleto() const override { return f_.V_DadosAgenciaBoleto(); }

private:
  TF_eDocImpressaoBoleto& f_;
};

// --- creation ------------------------------------------------------------------------------------

TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(ui::TComponent* owner)
    : TFilter(owner), homologacao_(std::make_unique<VisaoHomologacao>(*this)) {
  Name = "F_eDocImpressaoBoleto";
  SetCaption("Detalhe Nota Faturada");
  // Has to come before FormCreate runs, because FormCreate copies the selection texts that
  // CriaComponentes puts into the two slip queries.
  CriaComponentes();
  CriaDuplicata();
  OnCreate = [this](ui::TObject* s) { FormCreate(s); };
  OnShow = [this](ui::TObject* s) { FormShow(s); };
}

// Detaches the report from its data and its handler first. The destructor's body runs before the
// members are destroyed, so the report is left with neither of them while the form is taken apart.
TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto() {
  ppRpDuplicata->SetData(nullptr);
  ppRpDuplicata->BeforePrint = nullptr;
}

// Creates the buttons and gives the queries their texts, but opens nothing.
// RegistrarTituloCorrente, AbrirParametros and PreencherBoleto bind the parameters and open the
// queries for each receivable; qryDadosEmail and qryEntidade get no text here.
void TF_eDocImpressaoBoleto::CriaComponentes() {
  b_Sair = NewToolButton(*this, *ToolBar1, "b_Sair", "&Sair", "");
  b_Sair->OnClick = [this](ui::TObject* s) { b_SairClick(s); };
  B_ImpressaoLaser = NewToolButton(*this, *ToolBar1, "B_ImpressaoLaser", "&Impressão", "");
  B_ImpressaoLaser->OnClick = [this](ui::TObject* s) { B_ImpressaoLaserClick(s); };

  Prepara(Q_Impressao_Boleto_Laser, "Q_Impressao_Boleto_Laser").SQL.SetText(
      TextoSelecaoBoleto(TTextoSelecaoBoleto::Laser));
  Prepara(Q_Impressao_Boleto_Avulsa_Laser, "Q_Impressao_Boleto_Avulsa_Laser")
      .SQL.SetText(TextoSelecaoBoleto(TTextoSelecaoBoleto::Avulso));

  Prepara(Q_Parametros, "Q_Parametros").SQL.SetText(
      "SELECT /*PRG# 9070*/ valor_minimo_boleto, taxa_adicional, desconto_abatimento_boleto\n"
      "  FROM korva_ven.parametros\n"
      " WHERE codigo_empresa = :codigo_empresa");
  Prepara(Q_ParametrosFinanceiro, "Q_ParametrosFinanceiro").SQL.SetText(
      "SELECT /*PRG# 9070*/ IMPRIME_COMPROVANTE_ENTREGA, CAMINHO_IMAGENS_COBREBEMX\n"
      "  FROM KORVA_FIN.PARAMETROS\n"
      " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  // Under METODO_E the slips of companies 1 and 2 name companies 3 and 4
  // as their beneficiaries.
  Prepara(Q_DadosCedente, "Q_DadosCedente").SQL.SetText(
      "SELECT /*PRG# 9070*/ E.RAZAO_SOCIAL CEDENTE, E.CGC, E.ENDERECO, E.CEP, E.BAIRRO, E.CIDADE, E.UF\n"
      "  FROM KORVA_FIS.EMPRESA E\n"
      " WHERE E.CODIGO_EMPRESA = DECODE((SELECT K.CALCULO_FATURAMENTO FROM KORVA.CONFIG_KORVA K), 'METODO_E',\n"
      "                                 DECODE(:EMPRESA, 1, 3, 2, 4, :EMPRESA), :EMPRESA)");
  // Reads the default account and the correspondent one in one row, told apart by the column
  // suffixes. In Oracle, GREATEST is null as soon as one argument is, so each NVL falls back on
  // the other agency: posts '05' and null give '05', while '05' and '08' give '08'.
  Prepara(Q_AgenciaBoleto, "Q_AgenciaBoleto").SQL.SetText(
      "SELECT /*PRG# 9070*/ AD.CODIGO_AGENCIA CODIGO_AGENCIA_DEFAULT, AD.DIGITO_AGENCIA DIGITO_AGENCIA_DEFAULT,\n"
      "       CD.NUMERO_CONTA NUMERO_CONTA_DEFAULT, CD.DIGITO_CONTA DIGITO_CONTA_DEFAULT,\n"
      "       CD.PREFIXO_BOLETO PREFIXO_BOLETO_DEFAULT,\n"
      "       AC.CODIGO_AGENCIA CODIGO_AGENCIA_CORRESPONDENTE, AC.DIGITO_AGENCIA DIGITO_AGENCIA_CORRESPONDENTE,\n"
      "       CR.NUMERO_CONTA NUMERO_CONTA_CORRESPONDENTE, CR.DIGITO_CONTA DIGITO_CONTA_CORRESPONDENTE,\n"
      "       CR.PREFIXO_BOLETO PREFIXO_BOLETO_CORRESPONDENTE,\n"
      "       GREATEST(NVL(AD.POSTO_AGENCIA, AC.POSTO_AGENCIA), NVL(AC.POSTO_AGENCIA, AD.POSTO_AGENCIA)) POSTO_AGENCIA\n"
      "  FROM KORVA_FIN.CONTA_CORRENTE CD, KORVA_FIN.AGENCIA AD, KORVA_FIN.CONTA_CORRENTE CR, KORVA_FIN.AGENCIA AC\n"
      " WHERE CD.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRENTE_DEFAULT\n"
      "   AND AD.SEQUENCIAL_AGENCIA(+) = CD.SEQUENCIAL_AGENCIA\n"
      "   AND CR.SEQUENCIAL_CONTA_CORRENTE(+) = :SEQ_CONTA_CORRESPONDENTE\n"
      "   AND AC.SEQUENCIAL_AGENCIA(+) = CR.SEQUENCIAL_AGENCIA");
  // The account's own observation is taken only when its UTILIZA_OBSERVACAO_BOLETO is 1; otherwise
  // the bank's text is used and the variables switch is forced to 0. So GERAR_OBS_PADRAO_VARIAVEIS
  // can differ from 0 only together with the account's text.
  Prepara(Q_Observacao_Banco, "Q_Observacao_Banco").SQL.SetText(
      "SELECT /*PRG# 9070*/ DECODE(CC.UTILIZA_OBSERVACAO_BOLETO, 1, CC.OBSERVACAO_BOLETO, B.OBSERVACAO_BOLETO)"
      " OBSERVACAO_BOLETO,\n"
      "       DECODE(CC.UTILIZA_OBSERVACAO_BOLETO, 1, NVL(CC.GERAR_OBS_PADRAO_VARIAVEIS, 0), 0)"
      " GERAR_OBS_PADRAO_VARIAVEIS\n"
      "  FROM KORVA_FIN.BANCO B, KORVA_FIN.CONTA_CORRENTE CC\n"
      " WHERE B.CODIGO_BANCO = :BANCO\n"
      "   AND CC.SEQUENCIAL_CONTA_CORRENTE(+) = :SEQUENCIAL_CONTA_CORRENTE");
  Prepara(qryDadosEmail, "qryDadosEmail");
  Prepara(qryEntidade, "qryEntidade");
  CriaConsultasNotificacao();
}

// Puts the run's state at its starting values and reads the settings that hold for the form's
// lifetime. ID_SERASA_PEFIN_ITEM at 0 means that GravarBoletoGerado stores to the receivable's own
// table.
void TF_eDocImpressaoBoleto::FormCreate(ui::TObject*) {
  AvisoNotificacaoBoletoExibido = false;
  Empresa = 0;
  ID_SERASA_PEFIN_ITEM = 0;
  Imprimir = 1;
  Faturamento = 0;

  // Keeps the selection texts as CriaComponentes set them, apart from the queries' own SQL.
  sql_boleto_laser = Q_Impressao_Boleto_Laser.SQL.Text();
  sql_boleto_avulso = Q_Impressao_Boleto_Avulsa_Laser.SQL.Text();

  {
    db::TQuery q;
    Prepara(q, "Q_MetodoFaturamento").SQL.SetText("SELECT /*PRG# 9070*/ calculo_faturamento FROM korva.config_korva");
    q.Open();
    // Stays empty when the configuration has no row. PreencherBoleto then matches none of its
    // METODO_ tests and follows the general rules.
    Metodo_Faturamento = q.IsEmpty() ? std::string() : q.FieldByNumber(1).AsString();
  }
  auto texto = [](const core::Variant& v) { return v.IsNull() ? std::string() : v.AsString(); };
  // A null setting becomes empty text. For Calculo_Mora that means the daily charge is taken as an
  // amount, since only "METODO_C" reads it as a percentage.
  Calculo_Mora = texto(RetornaConfiguracao("calculo_mora"));
  Calculo_Multa = texto(RetornaConfiguracao("calculo_multa"));
}

void TF_eDocImpressaoBoleto::FormShow(ui::TObject*) { ObservacaoDiasProtesto = 0; }

void TF_eDocImpressaoBoleto::b_SairClick(ui::TObject*) { Close(); }

// --- the run ----------------------------------------------------------------------------------------

bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar,
                                                    bool SomenteLinhaDigitavel) {
  // Only the two codes and the caller's switches vary here; the remaining arguments of GerarBoleto
  // are fixed, with today as the date.
  TOrigemOperacaoBoleto o = OrigemOperacaoBoleto(Operacao);
  return GerarBoleto(o.Origem, o.Operacao, 0, core::Date(), "", false, Enviar, SomenteLinhaDigitavel);
}

// True when at least one slip is stored for the receivable. A COUNT query returns one row even
// when nothing matches, so the result is read without testing for an empty query. Slips stored on
// a serasa_pefin_item row are not counted.
bool TF_eDocImpressaoBoleto::ExisteBoletoGerado(double SequencialTitulo) {
  db::TQuery q;
  Prepara(q, "Q_ExisteBoleto").SQL.SetText(
      "SELECT /*PRG# 9070*/ COUNT(*) QTDE FROM KORVA_FIN.TITULO_RECEBER_BOLETO\n"
      " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
  q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(SequencialTitulo);
  q.Open();
  return q.FieldByNumber(1).AsInteger() > 0;
}

// Has the database procedure assign the bank number to the receivable of the current row, then
// reads it back from the table, since the procedure returns nothing. The result is empty when the
// column is still null afterwards.
std::string TF_eDocImpressaoBoleto::GerarNossoNumero() {
  const core::Variant titulo = Q_Impressao_Boleto_Laser.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value();
  db::TDatabase& banco = db::DatabaseByName(Q_Impressao_Boleto_Laser.DatabaseName());
  // A transaction that is already open is joined rather than nested, and the commit below closes
  // it as well, so work the caller had pending is committed along with the number.
  if (!banco.InTransaction()) banco.StartTransaction();
  try {
    db::TQuery q;
    Prepara(q, "Q_GeraNossoNumero").SQL.SetText(
        "begin\n"
        "  korva_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber);\n"
        "end;");
    q.ParamByName("p_sequencial_titulo_receber").SetValue(titulo);
    q.ExecSQL();
    if (banco.InTransaction()) banco.Commit();
  } catch (...) {
    // Undoes the work before passing the same error on, so the caller sees the original failure
    // and no transaction is left open.
    if (banco.InTransaction()) banco.Rollback();
    throw;
  }
  core::Variant numero =
      RetornaValorCampo("KORVA_FIN.TITULO_RECEBER", "NUMERO_TITULO_BANCO", "SEQUENCIAL_TITULO_RECEBER", "", titulo);
  return numero.IsNull() ? std::string() : numero.AsString();
}

// Stores the finished slip in one of two places. With ID_SERASA_PEFIN_ITEM set, it updates that
// item and returns; otherwise it inserts a new TITULO_RECEBER_BOLETO row and also writes the
// payment line to the receivable. It neither starts nor commits a transaction. Inside this method
// Valor is the amount passed in and hides the helper function of that name.
bool TF_eDocImpressaoBoleto::GravarBoletoGerado(const std::string& Arquivo, const std::string& Origem,
                                                const core::TStringList& MensagemSlip, double SequencialTitulo,
                                                double Valor, const std::string& Justificativa,
                                                const std::string& LinhaDigitavel,
                                                const std::array<std::string, 8>& Linhas,
                                                const std::string& LocalPagamento) {
  // Read before any statement is prepared, so an unreadable file raises its error while the
  // database is still untouched.
  const std::string pdf = LeArquivo(Arquivo);
  db::TQuery q;
  Prepara(q, "Q_GravaBoleto");
  // Shared by both statements, which use the same eight parameter names; it is called after the
  // SQL text is set. The array counts from 0 and the parameters from 1, so Linhas[0] goes to
  // LINHA_INSTRUCAO_1 and Linhas[7] to LINHA_INSTRUCAO_8.
  auto linhas = [&] {
    for (int i = 0; i < 8; ++i) q.ParamByName("LINHA_INSTRUCAO_" + std::to_string(i + 1)).SetAsString(Linhas[i]);
  };
  // In this branch Origem, MensagemSlip, SequencialTitulo, Valor and Justificativa are not stored,
  // and the receivable's own payment line stays as it was. LocalPagamento is stored here only.
  if (ID_SERASA_PEFIN_ITEM != 0) {
    q.SQL.SetText(
        "UPDATE korva_fin.serasa_pefin_item\n"
        "   SET BOLETO_IMPRESSO = :BOLETO_IMPRESSO, NOME_ARQUIVO = :NOME_ARQUIVO, LINHA_DIGITAVEL = :LINHA_DIGITAVEL,\n"
        "       LINHA_INSTRUCAO_1 = :LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2 = :LINHA_INSTRUCAO_2,\n"
        "       LINHA_INSTRUCAO_3 = :LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4 = :LINHA_INSTRUCAO_4,\n"
        "       LINHA_INSTRUCAO_5 = :LINHA_INSTRUCAO_5, LINHA_INSTRUCAO_6 = :LINHA_INSTRUCAO_6,\n"
        "       LINHA_INSTRUCAO_7 = :LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8 = :LINHA_INSTRUCAO_8,\n"
        "       LOCAL_PAGAMENTO = :LOCAL_PAGAMENTO\n"
        " WHERE ID_SERASA_PEFIN_ITEM = :ID_SERASA_PEFIN_ITEM");
    q.ParamByName("BOLETO_IMPRESSO").SetAsBlob(pdf);
    q.ParamByName("NOME_ARQUIVO").SetAsString(SemPasta(Arquivo));
    q.ParamByName("LINHA_DIGITAVEL").SetAsString(LinhaDigitavel);
    linhas();
    q.ParamByName("LOCAL_PAGAMENTO").SetAsString(LocalPagamento);
    q.ParamByName("ID_SERASA_PEFIN_ITEM").SetAsFloat(ID_SERASA_PEFIN_ITEM);
    q.ExecSQL();
    return true;
  }
  q.SQL.SetText(
      "INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO\n"
      "  (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO,\n"
      "   DATA_CRIACAO, ORIGEM, VALOR_BOLETO, LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_3,\n"
      "   LINHA_INSTRUCAO_4, LINHA_INSTRUCAO_5, LINHA_INSTRUCAO_6, LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8,\n"
      "   MENSAGEM_COMPLETA, JUSTIFICATIVA)\n"
      "VALUES\n"
      "  (KORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO, :BOLETO_IMPRESSO,\n"
      "   USER, SYSDATE, :ORIGEM, :VALOR_BOLETO, :LINHA_INSTRUCAO_1, :LINHA_INSTRUCAO_2, :LINHA_INSTRUCAO_3,\n"
      "   :LINHA_INSTRUCAO_4, :LINHA_INSTRUCAO_5, :LINHA_INSTRUCAO_6, :LINHA_INSTRUCAO_7, :LINHA_INSTRUCAO_8,\n"
      "   :MENSAGEM_COMPLETA, :JUSTIFICATIVA)");
  q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(SequencialTitulo);
  q.ParamByName("NOME_ARQUIVO").SetAsString(SemPasta(Arquivo));
  q.ParamByName("BOLETO_IMPRESSO").SetAsBlob(pdf);
  q.ParamByName("ORIGEM").SetAsString(Origem);
  q.ParamByName("VALOR_BOLETO").SetAsFloat(Valor);
  linhas();
  std::string mensagem;
  // Puts the line break before each line but the first, so two lines "a" and "b" become "a", CR
  // LF, "b" with no break at the end. An empty list gives empty text.
  for (int i = 0; i < MensagemSlip.Count(); ++i) mensagem += (i ? "\r\n" : "") + MensagemSlip[i];
  q.ParamByName("MENSAGEM_COMPLETA").SetAsString(mensagem);
  q.ParamByName("JUSTIFICATIVA").SetAsString(Justificativa);
  q.ExecSQL();

  db::TQuery u;
  Prepara(u, "Q_LinhaDigitavel").SQL.SetText(
      "UPDATE KORVA_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = :LINHA_DIGITAVEL_BOLETO\n"
      " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
  u.ParamByName("LINHA_DIGITAVEL_BOLETO").SetAsString(LinhaDigitavel);
  u.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(SequencialTitulo);
  u.ExecSQL();
  return true;
}

// Copies the row's bank and account keys into members and reopens the agency query for them. It
// must run again after each move to another row: PreencherBoleto reads the members and
// Q_AgenciaBoleto, not these columns, and would otherwise use the previous receivable's bank.
void TF_eDocImpressaoBoleto::RegistrarTituloCorrente() {
  db::TDataSet& q = Q_Impressao_Boleto_Laser;
  Seq_Titulo = Valor(q, "SEQUENCIAL_TITULO_RECEBER");
  Codigo_Banco = Valor(q, "CODIGO_BANCO");
  // Kept as a Variant because null has a meaning of its own: PreencherBoleto then looks up the
  // observation by the receivable's own bank.
  Banco_Correspondente = q.FieldByName("BANCO_CORRESPONDENTE").Value();
  conta_correspondente = q.FieldByName("SEQ_CONTA_CORRESPONDENTE").Value();
  // The query is closed and opened again so that it runs with the new parameters.
  Q_AgenciaBoleto.Close();
  Q_AgenciaBoleto.ParamByName("SEQ_CONTA_CORRENTE_DEFAULT").SetValue(q.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
  Q_AgenciaBoleto.ParamByName("SEQ_CONTA_CORRESPONDENTE").SetValue(conta_correspondente);
  Q_AgenciaBoleto.Open();
}

// Opens the per-company queries for the current row, and PreencherBoleto relies on all three. The
// two parameter queries go by CODIGO_EMPRESA, while the beneficiary data goes by EMPRESA_LOCAL;
// the two columns can differ.
void TF_eDocImpressaoBoleto::AbrirParametros() {
  db::TDataSet& q = Q_Impressao_Boleto_Laser;
  const core::Variant empresa = q.FieldByName("CODIGO_EMPRESA").Value();
  Q_ParametrosFinanceiro.Close();
  Q_ParametrosFinanceiro.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
  Q_ParametrosFinanceiro.Open();
  Q_Parametros.Close();
  Q_Parametros.ParamByName("codigo_empresa").SetValue(empresa);
  Q_Parametros.Open();
  Q_DadosCedente.Close();
  Q_DadosCedente.ParamByName("EMPRESA").SetValue(q.FieldByName("EMPRESA_LOCAL").Value());
  Q_DadosCedente.Open();
}

// --- the observation text's variables --------------------------------------------------------------

namespace {

// The first value of a one-column query on the receivable; "" when none.
std::string PrimeiroValor(const std::string& sql, double titulo) {
  // With several rows only the first counts, so the ORDER BY of the statement passed in decides
  // which value is shown. The statement must name the parameter bound below.
  db::TQuery q;
  Prepara(q, "Q_VariavelObservacao").SQL.SetText(sql);
  q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(titulo);
  q.Open();
  return q.IsEmpty() ? std::string() : q.FieldByNumber(1).AsString();
}

}  // namespace

// Testing for the tag first saves a query for texts that do not use it. A receivable linked to
// several invoices shows the one that sorts first; one without an invoice has the tag replaced by
// nothing.
std::string TF_eDocImpressaoBoleto::SubstituirNumeroNota(const std::string& texto, double titulo) {
  if (!Contem(texto, "<numero nota>")) return texto;
  return Troca(texto, "<numero nota>",
               PrimeiroValor("SELECT /*PRG# 9070*/ nvl(ns.nota_saida,'')nota_saida\n"
                             "  FROM korva_fin.relacionamento_titulo_receber r, korva_mat.nota_saida ns\n"
                             " WHERE r.sequencial_titulo_receber = :sequencial_titulo_receber\n"
                             "   AND ns.sequencial_nota_saida = r.sequencial_nota_saida\n"
                             " ORDER BY ns.nota_saida",
                             titulo));
}

std::string TF_eDocImpressaoBoleto::SubstituirNumeroPedido(const std::string& texto, double titulo) {
  if (!Contem(texto, "<numero pedido>")) return texto;
  return Troca(texto, "<numero pedido>",
               PrimeiroValor("SELECT /*PRG# 9070*/ nvl(p.numero_pedido,'')numero_pedido\n"
                             "  FROM korva_fin.relacionamento_titulo_receber r, korva_ven.pedido p\n"
                             " WHERE r.sequencial_titulo_receber = :sequencial_titulo_receber\n"
                             "   AND p.sequencial_pedido = r.sequencial_pedido\n"
                             " ORDER BY p.numero_pedido",
                             titulo));
}

// One query serves both tags, so it runs when either is present. The agent tag takes
// codigo_representante; if the receivable is not found, both tags are replaced by empty text.
std::string TF_eDocImpressaoBoleto::SubstituirCodigoClienteAgente(const std::string& texto, double titulo) {
  if (!Contem(texto, "<codigo cliente>") && !Contem(texto, "<codigo agente>")) return texto;
  db::TQuery q;
  Prepara(q, "Q_ClienteAgente").SQL.SetText(
      "SELECT /*PRG# 9070*/ t.codigo_cliente, t.codigo_representante\n"
      "  FROM korva_fin.titulo_receber t\n"
      " WHERE t.sequencial_titulo_receber = :sequencial_titulo_receber");
  q.ParamByName("sequencial_titulo_receber").SetAsFloat(titulo);
  q.Open();
  std::string cliente = q.IsEmpty() ? "" : q.FieldByName("codigo_cliente").AsString();
  std::string agente = q.IsEmpty() ? "" : q.FieldByName("codigo_representante").AsString();
  return Troca(Troca(texto, "<codigo cliente>", cliente), "<codigo agente>", agente);
}

// Replaces the abatement tag by a full sentence or by the bare amount, as gerarObsPadraoVariaveis
// says. With the switch at 1, the sentence appears only for a positive abatement and OpcaoValor 0;
// otherwise the tag simply disappears.
std::string TF_eDocImpressaoBoleto::SubstituirValorAbatimento(const std::string& texto, double abatimento,
                                                              int gerarObsPadraoVariaveis, int OpcaoValor) {
  ObservacaoValorAbatimento = 0;
  if (!Contem(texto, "<valor abatimento>")) return texto;
  // Marks that the tag was in the text, even when it is replaced by nothing. PreencherBoleto reads
  // the mark in step 15 and then leaves DescontoAbatimento at 0.
  ObservacaoValorAbatimento = 1;
  std::string valor;
  if (gerarObsPadraoVariaveis == 1) {
    if (abatimento > 0 && OpcaoValor == 0)
      valor = " Conceder Abatimento de R$" + core::FormatFloat(",0.00", abatimento) + " sobre o Valor do Título";
  } else {
    valor = core::FormatFloat(",0.00", abatimento);
  }
  return Troca(texto, "<valor abatimento>", valor);
}

std::string TF_eDocImpressaoBoleto::SubstituirValorMulta(const std::string& texto, double valorMulta) {
  return Troca(texto, "<valor_multa>", Numero(valorMulta));
}

// With the switch at 1, 5 days give "Sujeito a Protesto após 5 dias do Vencimento" and 0 days give
// nothing; without it the bare number is written, so 0 shows as "0". ObservacaoDiasProtesto
// records that the tag was present, whatever was put in its place.
std::string TF_eDocImpressaoBoleto::SubstituirDiasProtesto(const std::string& texto, int diasProtesto,
                                                           int gerarObsPadraoVariaveis) {
  ObservacaoDiasProtesto = 0;
  if (!Contem(texto, "<dias protesto>")) return texto;
  ObservacaoDiasProtesto = 1;
  std::string valor;
  if (gerarObsPadraoVariaveis == 1) {
    if (diasProtesto > 0) valor = "Sujeito a Protesto após " + std::to_string(diasProtesto) + " dias do Vencimento";
  } else {
    valor = std::to_string(diasProtesto);
  }
  return Troca(texto, "<dias protesto>", valor);
}

// Two of the three tags are synonyms: "<multa>" and "<percentual multa>" both show multa, and only
// "<valor multa>" shows valorMulta.
std::string TF_eDocImpressaoBoleto::SubstituirMulta(const std::string& texto, double valorMulta, double multa) {
  return Troca(Troca(Troca(texto, "<valor multa>", Numero(valorMulta)), "<multa>", Numero(multa)),
               "<percentual multa>", Numero(multa));
}

std::string TF_eDocImpressaoBoleto::SubstituirMoraDiaria(const std::string& texto, double moraDiaria,
                                                         double percentualMoraDiaria) {
  return Troca(Troca(texto, "<valor mora diaria>", Numero(moraDiaria)), "<percentual mora diaria>",
               Numero(percentualMoraDiaria));
}

std::string TF_eDocImpressaoBoleto::SubstituirDesconto(const std::string& texto, double valorDesconto,
                                                       double desconto) {
  return Troca(Troca(texto, "<valor desconto>", Numero(valorDesconto)), "<percentual desconto>", Numero(desconto));
}

std::string TF_eDocImpressaoBoleto::SubstituirDataDesconto(const std::string& texto,
                                                           const core::Variant& dataDesconto) {
  if (!Contem(texto, "<data desconto>")) return texto;
  std::string valor = dataDesconto.IsNullOrEmpty() ? "" : core::FormatDateTime("dd/mm/yyyy", dataDesconto.AsDateTime());
  return Troca(texto, "<data desconto>", valor);
}

// The value may arrive as a date or as text. Text goes through StrToDate, and if that raises an
// error, the caller's step catches it and the tag stays in the text. A null or empty date removes
// the tag.
std::string TF_eDocImpressaoBoleto::SubstituirDataProtesto(const std::string& texto,
                                                           const core::Variant& dataProtesto) {
  if (!Contem(texto, "<data protesto>")) return texto;
  std::string valor;
  if (!dataProtesto.IsNullOrEmpty())
    valor = core::FormatDateTime("dd/mm/yyyy", dataProtesto.IsText() ? core::StrToDate(dataProtesto.AsString())
                                                                     : dataProtesto.AsDateTime());
  return Troca(texto, "<data protesto>", valor);
}

// Runs the replacements one after another, each on the result of the one before, with values from
// the current row. Besides returning the text, it sets ObservacaoValorAbatimento and
// ObservacaoDiasProtesto, so it must run before the steps that test them.
std::string TF_eDocImpressaoBoleto::SubstituirVariaveisObservacao(const std::string& texto,
                                                                  int gerarObsPadraoVariaveis, int OpcaoValor) {
  db::TDataSet& q = Q_Impressao_Boleto_Laser;
  const double titulo = Valor(q, "SEQUENCIAL_TITULO_RECEBER");
  std::string t = texto;
  // A replacement that fails leaves the text as the step found it.
  auto passo = [&t](auto&& substituir) {
    try {
      t = substituir(t);
    } catch (const std::exception&) {
    }
  };
  passo([&](const std::string& s) { return SubstituirNumeroNota(s, titulo); });
  passo([&](const std::string& s) { return SubstituirNumeroPedido(s, titulo); });
  passo([&](const std::string& s) { return SubstituirCodigoClienteAgente(s, titulo); });
  passo([&](const std::string& s) {
    return SubstituirValorAbatimento(s, Valor(q, "DESCONTO_ABATIMENTO"), gerarObsPadraoVariaveis, OpcaoValor);
  });
  passo([&](const std::string& s) { return SubstituirValorMulta(s, Valor(q, "VALOR_MULTA")); });
  passo([&](const std::string& s) {
    return SubstituirDiasProtesto(s, Inteiro(q, "DIAS_PROTESTO"), gerarObsPadraoVariaveis);
  });
  passo([&](const std::string& s) { return SubstituirMulta(s, Valor(q, "VALOR_MULTA"), Valor(q, "MULTA")); });
  passo([&](const std::string& s) {
    return SubstituirMoraDiaria(s, Valor(q, "MORA_DIARIA"), Valor(q, "PERCENTUAL_MORA_DIARIA"));
  });
  passo([&](const std::string& s) { return SubstituirDesconto(s, Valor(q, "VALOR_DESCONTO"), Valor(q, "DESCONTO")); });
  passo([&](const std::string& s) { return SubstituirDataDesconto(s, q.FieldByName("DATA_DESCONTO").Value()); });
  passo([&](const std::string& s) { return SubstituirDataProtesto(s, q.FieldByName("DATA_PROTESTO").Value()); });
  return t;
}

// --- filling the slip ----------------------------------------------------------------------------------

namespace {

// The beneficiary code's layout by bank (codigoCedentePorBanco; otherwise
// the last row).
enum class TMascaraCedente { Nove, SeteOuNove };
// One row of the beneficiary-code table. The text members are column names of the slip query, not
// values; PreencherBoleto reads the columns they name.
struct TRegraCedente {
  int banco;  // 0: any other bank
  const char* codigo;
  TMascaraCedente mascara;
  const char* digito;
  const char* convenio;
};
// The row with bank 0 ends the search in RegraCedente and must stay last, since rows placed after
// it would never be reached.
const TRegraCedente kRegrasCedente[] = {
    {707, "CODIGO_CEDENTE_DAYCOVAL", TMascaraCedente::Nove, "DIGITO_CEDENTE_DAYCOVAL", "OPERACAO_DAYCOVAL"},
    {224, "CODIGO_CEDENTE", TMascaraCedente::Nove, "DIGITO_CEDENTE", "OPERACAO_DAYCOVAL"},
    {33, "CODIGO_CEDENTE", TMascaraCedente::SeteOuNove, "DIGITO_CEDENTE", "CODIGO_EMPRESA_BANCO"},
    {0, "CODIGO_CEDENTE", TMascaraCedente::Nove, "DIGITO_CEDENTE", "CODIGO_EMPRESA_BANCO"},
};

// Finds the bank's row, or the closing one when there is none. With porBanco false each bank row
// is skipped: bank 33 gets its own row in Geracao mode but the last row in Laser mode.
const TRegraCedente& RegraCedente(int banco, bool porBanco) {
  const TRegraCedente* r = kRegrasCedente;
  while (r->banco != 0 && (!porBanco || r->banco != banco)) ++r;
  return *r;
}

// The slip's wallet (step 11).
std::string Carteira(int banco, db::TDataSet& q, const std::string& metodo) {
  const int registrada = Inteiro(q, "COBRANCA_REGISTRADA");
  if (q.FieldByName("CARTEIRA_IMPRESSAO").IsNull()) {
    if (banco == 453) return "CS-46";
    if (banco == 422 && metodo == "METODO_H") return "02";
    if (banco == 399) return registrada == 1 ? "CSB" : "CNR";
    if (banco == 741) return "19";
    return Texto(q, "CARTEIRA");
  }
  if (banco == 741) return "19";
  // Here only the values 1 and 0 of COBRANCA_REGISTRADA override the print wallet; any other value
  // falls through to CARTEIRA_IMPRESSAO.
  if (banco == 399 && Inteiro(q, "TIPO_COBRANCA_CARTEIRA") == 0) {
    if (registrada == 1) return "CSB";
    if (registrada == 0) return "CNR";
  }
  return Texto(q, "CARTEIRA_IMPRESSAO");
}

// Takes n characters from position inicio, counted from 1. A start past the end gives empty text
// instead of the exception substr would raise, and a short remainder is returned as it is.
std::string Caracteres(const std::string& texto, size_t inicio, size_t n) {
  std::u32string u = core::ToU32(texto);
  if (inicio - 1 >= u.size()) return "";
  return core::FromU32(u.substr(inicio - 1, n));
}

}  // namespace

// Builds the whole slip for the current row. RegistrarTituloCorrente and AbrirParametros must have
// run for this row, and NumeroBoletoTitulo must already hold the bank number. Some steps depend on
// earlier ones: the abatement in step 15 reads a mark set in step 13, and the stored lines at the
// end read the finished instructions.
void TF_eDocImpressaoBoleto::PreencherBoleto(TPreenchimentoBoleto modo, int OpcaoValor) {
  const TRegrasPreenchimentoBoleto& regras = RegrasPreenchimento(modo);
  db::TDataSet& q = Q_Impressao_Boleto_Laser;
  // A new object for each receivable, so a member that the steps below leave alone keeps its
  // default rather than the last slip's value. The references taken next point into this object
  // and end with it.
  bkBoleto = std::make_unique<TbkTitulo>();
  TbkTitulo& b = *bkBoleto;
  TbkContaBancaria& conta = b.Cedente.ContaBancaria;
  const int banco = static_cast<int>(Codigo_Banco);
  const std::string correspondente = Banco_Correspondente.IsNull() ? "" : Banco_Correspondente.AsString();
  // Cleared in both modes, because Laser mode does not build the lines and would otherwise keep
  // those of an earlier slip.
  LinhasInstrucao = {};
  // Both marks belong to this receivable's observation only: a receivable
  // without one must not inherit the last receivable's.
  ObservacaoValorAbatimento = 0;
  ObservacaoDiasProtesto = 0;

  // 1. Payment place.
  if (!q.FieldByName("LOCAL_PAGAMENTO").IsNull())
    b.LocalPagamento = Texto(q, "LOCAL_PAGAMENTO");
  else
    b.LocalPagamento = banco == 341 ? "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ" : Texto(q, "CIDADE");
  // 2. Dates and switches.
  b.Cedente.LinhaDigitavelRecibPagador = Texto(q, "LINHA_DIGITAVEL_RECIB_PAGADOR");
  b.DataVencimento = q.FieldByName("DATA_VENCIMENTO").AsDateTime();
  b.DataJuliana = Texto(q, "VENCIMENTO_JULIANO");
  b.Parcela = Texto(q, "PARCELA");
  b.TipoIdentificadorBoleto = Inteiro(q, "TIPO_IDENTIFICADOR_BOLETO");
  b.CobrancaRegistrada = Inteiro(q, "COBRANCA_REGISTRADA");
  // 3. Banks 107 and 741 print on bank 237's layout.
  conta.Banco.SetCodigo(banco == 107 || banco == 741 ? "237" : Texto(q, "CODIGO_BANCO"));
  // 4. Beneficiary.
  b.Cedente.Nome = Texto(q, "NOME_CEDENTE");
  // The name comes from the row first, then from the beneficiary company. The test for bank 604
  // comes last, so in Geracao mode NOME_BENEFICIARIO replaces either of them.
  if (b.Cedente.Nome.empty()) b.Cedente.Nome = Texto(Q_DadosCedente, "CEDENTE");
  if (regras.nomeBeneficiario604 && banco == 604) b.Cedente.Nome = Texto(q, "NOME_BENEFICIARIO");
  if (Inteiro(q, "IMPRIME_ENDERECO_CEDENTE") == 1) b.Cedente.EnderecoCedente = Texto(q, "ENDERECO_CEDENTE");
  b.Cedente.IdentificacaoEmpresa = Texto(q, "IDENTIFICACAO_EMPRESA_COBRANCA");
  b.Cedente.CodigoEmpresaBanco = Texto(q, "CODIGO_EMPRESA_BANCO");
  // 5. Beneficiary code.
  {
    const TRegraCedente& r = RegraCedente(banco, regras.codigoCedentePorBanco);
    const std::string codigo = Texto(q, r.codigo);
    // Only the SeteOuNove layout looks at the length of the code as text. For bank 33 in Geracao
    // mode, "12345" is written as "0012345" and "12345678" as "012345678"; the Nove layout writes
    // "12345" as "000012345".
    const bool sete = r.mascara == TMascaraCedente::SeteOuNove && core::ToU32(codigo).size() <= 7;
    b.Cedente.CodigoCedente = CodigoFormatado(sete ? "0000000" : "000000000", q.FieldByName(r.codigo));
    b.Cedente.DigitoCodigoCedente = Texto(q, r.digito);
    b.Cedente.CodigoConvenio = Texto(q, r.convenio);
    if (regras.codigoCedentePorBanco && banco == 104)
      b.Cedente.Cedente7posicoes = core::ToU32(Texto(q, "CODIGO_CEDENTE")).size() == 7;
  }
  // 6. Account.
  conta.NumeroConta = Texto(q, "CONTA_CORRENTE_DEFAULT");
  conta.DigitoConta = Texto(q, "DIGITO_CONTA_CORRENTE_DEFAULT");
  conta.TipoConta = Texto(q, "TIPO_CONTA");
  conta.BancoCorrespondente = correspondente;
  conta.UsoBanco = Texto(q, "USO_BANCO_COBRANCA");
  conta.ImprimirDigitoBoleto = Inteiro(q, "IMPRIME_DIGITO_VERIFICADOR");
  conta.CIP = Texto(q, "CIP");
  conta.NossoNumeroRegraPadrao = Inteiro(q, "NOSSO_NUMERO_REGRA_PADRAO");
  conta.BoletoResponsabilidade =
      q.FieldByName("BOLETO_RESPONSABILIDADE").IsNull() ? "B" : Texto(q, "BOLETO_RESPONSABILIDADE");
  b.AceiteDocumento = Texto(q, "ACEITE_COBRANCA") == "S" ? adSim : adNao;
  // 7. Agreement and contract.
  if (banco == 246 || banco == 643) b.Cedente.CodigoConvenio = Texto(q, "CODIGO_CONVENIO_PAGAMENTO");
  if (banco == 453) {
    // The contract is cut out of one field by position: characters 5 and 6 are the type, 7 to 13
    // the number and 14 the digit. "00001212345679" gives type "12", number "1234567" and digit
    // "9"; a shorter field leaves the parts it does not reach empty.
    const std::string id = Texto(q, "IDENTIFICACAO_EMPRESA_COBRANCA");
    conta.TipoContrato = Caracteres(id, 5, 2);
    conta.NumeroContrato = Caracteres(id, 7, 7);
    conta.DigitoContrato = Caracteres(id, 14, 1);
  }
  // 8. Beneficiary address.
  if (correspondente == "320") {
    b.Cedente.RazaoSocial = Texto(Q_DadosCedente, "CEDENTE");
    b.Cedente.NumeroCPFCGC = SomenteNumeros15(Texto(Q_DadosCedente, "CGC"));
    b.Cedente.Endereco.Rua = Texto(Q_DadosCedente, "ENDERECO");
    b.Cedente.Endereco.SetCEP(Texto(Q_DadosCedente, "CEP"));
    b.Cedente.Endereco.Bairro = Texto(Q_DadosCedente, "BAIRRO");
    b.Cedente.Endereco.Cidade = Texto(Q_DadosCedente, "CIDADE");
    b.Cedente.Endereco.SetEstado(Texto(Q_DadosCedente, "UF"));
  }
  if (conta.Banco.Codigo() == "399" && Inteiro(q, "COBRANCA_REGISTRADA") == 0) {
    // Comes after the address of correspondent 320, so where both conditions hold, the row's
    // street replaces the company's while the other address members remain.
    b.Cedente.Endereco.Rua = Texto(q, "ENDERECO_CEDENTE");
    b.Cedente.Endereco.Complemento = Texto(q, "COMPLEMENTO_CEDENTE");
  }
  // 9. Agencies.
  conta.CodigoAgencia = Texto(Q_AgenciaBoleto, "CODIGO_AGENCIA_DEFAULT");
  conta.DigitoAgencia = Texto(Q_AgenciaBoleto, "DIGITO_AGENCIA_DEFAULT");
  conta.CodigoAgenciaCorrespondente = Texto(Q_AgenciaBoleto, "CODIGO_AGENCIA_CORRESPONDENTE");
  conta.DigitoAgenciaCorrespondente = Texto(Q_AgenciaBoleto, "DIGITO_AGENCIA_CORRESPONDENTE");
  conta.NumeroContaCorrespondente = Texto(Q_AgenciaBoleto, "NUMERO_CONTA_CORRESPONDENTE");
  conta.DigitoContaCorrespondente = Texto(Q_AgenciaBoleto, "DIGITO_CONTA_CORRESPONDENTE");
  conta.PostoAgencia = Texto(Q_AgenciaBoleto, "POSTO_AGENCIA");
  // Keeps the agency texts for VisaoHomologacao, which reads them through the form. The six parts
  // are always separated, even when empty: agency 1234 with digit 5 and no correspondent data
  // gives "1234|5||||".
  if (regras.guardaTextosHomologacao) {
    vPostoAgencia_ = conta.PostoAgencia;
    vDadosAgenciaBoleto_ = conta.CodigoAgencia + "|" + conta.DigitoAgencia + "|" + conta.CodigoAgenciaCorrespondente +
                           "|" + conta.DigitoAgenciaCorrespondente + "|" + conta.NumeroContaCorrespondente + "|" +
                           conta.DigitoContaCorrespondente;
  }
  // 10. Document.
  b.DataDocumento = q.FieldByName("DATA_EMISSAO").AsDateTime();
  b.NumeroDocumento = AjustaNomeArquivo(Texto(q, "NUMERO_TITULO"));
  b.DataProcessamento = core::Now();
  b.NossoNumero = NumeroBoletoTitulo;
  // 11. Wallet.
  b.Carteira = Carteira(banco, q, Metodo_Faturamento);
  // 12. Values.
  const double valor = Valor(q, "VALOR");
  b.ValorDocumento = valor;
  // With OpcaoValor 2 the slip carries only the amount, without discount, abatement or daily
  // interest; in Geracao mode PreencheInstrucoes then prints that the amount already includes
  // them.
  if (OpcaoValor != 2) {
    // These three methods present VALOR_DESCONTO as an abatement and the others as a discount.
    // Only METODO_E also sets a date for the abatement.
    if (Metodo_Faturamento == "METODO_C" || Metodo_Faturamento == "METODO_H" || Metodo_Faturamento == "METODO_E") {
      b.ValorAbatimento = Valor(q, "VALOR_DESCONTO");
      if (Metodo_Faturamento == "METODO_E") b.DataAbatimento = q.FieldByName("DATA_DESCONTO").AsDateTime();
    } else {
      b.DataDesconto = q.FieldByName("DATA_DESCONTO").AsDateTime();
      b.ValorDesconto = Valor(q, "VALOR_DESCONTO");
    }
    const double mora = Valor(q, "MORA_DIARIA");
    // Under METODO_C the column is a percentage per day: 0.2 on an amount of 1500.00 gives 0.2 /
    // 100 * 1500 = 3.00 a day. Otherwise the column is already the daily amount.
    b.ValorMoraJuros = Calculo_Mora == "METODO_C" ? mora / 100 * valor : mora;
  }
  // 13. Instructions.
  Q_Observacao_Banco.Close();
  // The correspondent bank, when there is one, decides whose observation is used, while the
  // account stays the receivable's default one.
  Q_Observacao_Banco.ParamByName("BANCO").SetValue(Banco_Correspondente.IsNull() ? core::Variant(Codigo_Banco)
                                                                                 : Banco_Correspondente);
  Q_Observacao_Banco.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(q.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
  Q_Observacao_Banco.Open();
  std::string observacao;
  // A row whose text is null counts as no observation. PreencheInstrucoes makes the same test on
  // the same open query, so the two must stay in agreement.
  const bool temObservacao = !Q_Observacao_Banco.IsEmpty() && !Q_Observacao_Banco.FieldByName("OBSERVACAO_BOLETO").IsNull();
  b.Instrucoes.Clear();
  b.GeraObsevacaoPadraoVariaveis = 0;
  if (temObservacao) {
    const std::string bruta = Texto(Q_Observacao_Banco, "OBSERVACAO_BOLETO");
    if (correspondente != "320") b.Instrucoes.Add("  ");
    b.GeraObsevacaoPadraoVariaveis = Inteiro(Q_Observacao_Banco, "GERAR_OBS_PADRAO_VARIAVEIS");
    // Must come before PreencheInstrucoes and step 15, because the replacement sets the marks they
    // test.
    observacao = SubstituirVariaveisObservacao(bruta, b.GeraObsevacaoPadraoVariaveis, OpcaoValor);
    b.Instrucoes.Add(observacao);
    // The homologation view gets the text as stored, with its tags still unreplaced.
    if (regras.guardaTextosHomologacao) vObservacaoBoleto_ = bruta;
  }
  // Appends to the instructions, so the observation added above stays in front of the standard
  // lines.
  PreencheInstrucoes(modo, OpcaoValor);
  // 14. Payer.
  b.Sacado.Nome = Texto(q, "NOME_CLIENTE");
  // A person's number is passed on as the column holds it; that of any other payer goes through
  // SomenteNumeros15.
  if (Texto(q, "TIPO_INSCRICAO") == "F") {
    b.Sacado.TipoInscricao = tiPessoaFisica;
    b.Sacado.NumeroCPFCGC = Texto(q, "CNPJ_CLIENTE");
  } else {
    b.Sacado.TipoInscricao = tiPessoaJuridica;
    b.Sacado.NumeroCPFCGC = SomenteNumeros15(Texto(q, "CNPJ_CLIENTE"));
  }
  b.Sacado.Endereco.Rua = Texto(q, "ENDERECO");
  b.Sacado.Endereco.SetCEP(Texto(q, "CEP"));
  b.Sacado.Endereco.Bairro = Texto(q, "BAIRRO");
  b.Sacado.Endereco.Cidade = Texto(q, "CIDADE");
  b.Sacado.Endereco.SetEstado(Texto(q, "UF"));
  // 15. Abatement, unless the observation already says it.
  b.DescontoAbatimento = 0.0;
  if (!Q_Parametros.IsEmpty() && Inteiro(Q_Parametros, "DESCONTO_ABATIMENTO_BOLETO") == 1 &&
      ObservacaoValorAbatimento != 1)
    b.DescontoAbatimento = Valor(q, "DESCONTO_ABATIMENTO");
  // 16. Guarantor.
  if (!Banco_Correspondente.IsNull() || Inteiro(q, "IMPRIME_SACADOR_AVALISTA") == 1) {
    b.SacadoAvalista.Nome = Texto(q, "SACADOR_AVALISTA");
    b.SacadoAvalista.NumeroCPFCGC = FormatarDocumentoAvalista(Texto(q, "SACADOR_AVALISTA_CNPJ"));
  }
  // 17. Delivery receipt.
  if (!Q_ParametrosFinanceiro.IsEmpty())
    b.ImprimeComprovanteEntrega = Inteiro(Q_ParametrosFinanceiro, "IMPRIME_COMPROVANTE_ENTREGA") == 1 ? aSim : aNao;

  // Left to the end, when the instruction list is complete. Without an observation the empty text
  // makes MontaLinhasInstrucao take that list instead.
  if (regras.linhasGuardadas) MontaLinhasInstrucao(temObservacao ? observacao : std::string());
}

// Appends the instruction lines that depend on the billing method, bank and mode. The method
// branches exclude one another, so at most one of them adds its lines. It needs bkBoleto and an
// open Q_Observacao_Banco, both provided by PreencherBoleto.
void TF_eDocImpressaoBoleto::PreencheInstrucoes(TPreenchimentoBoleto modo, int OpcaoValor) {
  const TRegrasPreenchimentoBoleto& regras = RegrasPreenchimento(modo);
  db::TDataSet& q = Q_Impressao_Boleto_Laser;
  TbkTitulo& b = *bkBoleto;
  const int banco = static_cast<int>(Codigo_Banco);
  const std::string correspondente = Banco_Correspondente.IsNull() ? "" : Banco_Correspondente.AsString();
  const bool presente = !Q_Observacao_Banco.IsEmpty() && !Q_Observacao_Banco.FieldByName("OBSERVACAO_BOLETO").IsNull();
  auto linha = [&b](const std::string& s) { b.Instrucoes.Add(s); };
  const std::string branca = "  ";

  // 13.3 Document species from the wallet.
  const std::string especie = core::Trim(Texto(q, "ESPECIE_BOLETO"));
  // Any other wallet species leaves the slip's default. Some of the branches below set edFatura
  // later and so override the species chosen here.
  if (especie == "DM") b.EspecieDocumento = edDuplicataMercantil;
  if (especie == "DMI") b.EspecieDocumento = edDuplicataMercantialIndicacao;

  // The rate is printed as the column's own text, not through the two-decimal format: "2" gives
  // "Apos o vencimento cobrar 2%".
  const std::string multa = Texto(q, "MULTA");
  const std::string linhaMulta = "Apos o vencimento cobrar " + multa + "%";
  const char* const protesto03 = "Sujeito a protesto apos 03 dias do vencimento";
  const char* const ordem = "***Ordem de pagamento nao quita o boleto***";
  if (Metodo_Faturamento == "METODO_B" && Inteiro(q, "EMPRESA_LOCAL") == 1) {
    // 13.4
    linha(branca);
    if (regras.protestoMetodoB) {
      // The limit belongs to the longer term: 300.00 gives 20 days and 300.01 gives 5.
      linha(Valor(q, "VALOR") > 300 ? "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO"
                                    : "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO");
      linha(branca);
    }
    linha("C.N.P.J./CEDENTE - " + Texto(Q_DadosCedente, "CGC"));
    linha(branca);
    // Without an observation two more blank lines are added before the client line.
    if (!presente) {
      linha(branca);
      linha(branca);
    }
    linha("(" + Texto(q, "CODIGO_CLIENTE_REPRESENTANTE") + ") (NF: " + Texto(q, "NOTA_SAIDA") + ")");
  } else if (Metodo_Faturamento == "METODO_E" && !presente) {
    // 13.5
    if (banco == 453) {
      b.EspecieDocumento = edFatura;
      // The fine line is left out only in Geracao mode with OpcaoValor 2; Laser mode, whose
      // multaPelaOpcao is false, writes it for any OpcaoValor.
      if (!regras.multaPelaOpcao || OpcaoValor != 2) linha(linhaMulta);
      linha("Sujeito a protesto apos 05 dias do vencimento");
    } else if (correspondente != "320") {
      b.EspecieDocumento = edFatura;
      // Both switches must let the line through. In Geracao mode bank 1 never gets it and other
      // banks lose it with OpcaoValor 2; in Laser mode it is written in each of these cases.
      if ((!regras.semMultaBanco1 || banco != 1) && (!regras.multaPelaOpcao || OpcaoValor != 2)) linha(linhaMulta);
      // The two modes print the same lines in opposite order: Laser puts the protest line before
      // the payment-order line, Geracao after it.
      if (regras.protestoAntesDaOrdem) {
        if (ObservacaoDiasProtesto != 1) linha(protesto03);
        linha(ordem);
      } else {
        linha(ordem);
        if (ObservacaoDiasProtesto != 1) linha(protesto03);
      }
    }
  } else if (Metodo_Faturamento == "METODO_H" && banco == 107) {
    b.EspecieDocumento = edFatura;
    if (OpcaoValor != 2)
      linha("Após o vencimento cobrar R$" + core::FormatFloat(",0.00", Valor(q, "VALOR") * Valor(q, "MULTA")) +
            " diários, referentes a mora.");
    linha("Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto.");
  }
  // 13.6
  if (regras.linhasValorAtualizado && OpcaoValor == 2) {
    // Added after whichever method branch ran, so these two lines close the list.
    linha("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.");
    linha("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
  }
}

// Fills the eight stored lines. An observation with visible text is cut at its periods, one
// sentence per line with the period kept: "Pague ate o vencimento. Multa de 2%." gives two lines
// and leaves six empty. A blank observation copies the slip's first eight instructions instead.
// Each line holds at most 70 characters.
void TF_eDocImpressaoBoleto::MontaLinhasInstrucao(const std::string& observacao) {
  LinhasInstrucao = {};
  if (!core::Trim(observacao).empty()) {
    // Line breaks are removed first, so a sentence that runs over several lines of the observation
    // is still cut at its period only.
    std::string t = Troca(Troca(observacao, "\r", ""), "\n", "");
    for (std::string& l : LinhasInstrucao) {
      size_t p = t.find('.');
      // Once no period is left, the remaining lines keep the empty text they were given above.
      if (p == std::string::npos) continue;
      l = Corta(core::Trim(t.substr(0, p + 1)), 70);
      // Drops the sentence just taken, so the next search starts at the following one. Sentences
      // beyond the eighth are not stored.
      t.erase(0, p + 1);
    }
    return;
  }
  const core::TStringList& instrucoes = bkBoleto->Instrucoes;
  // Both limits are needed: the array holds eight lines, while the list may have fewer or more.
  // Blank spacer lines count as lines here.
  for (int i = 0; i < 8 && i < instrucoes.Count(); ++i) LinhasInstrucao[i] = Corta(instrucoes[i], 70);
}

}  // namespace nf::boletos
