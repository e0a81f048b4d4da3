// Adding a driver to authorised manifests (MDF-e "Inserir Condutor"): the
// employee is chosen among the site's drivers, the manager registers the
// driver-inclusion event ("inccond"), and the manifest gets a new row of
// KORVA_FIS.MDFE_MOTORISTA. The first manifest that is not authorised stops
// the run; those before it keep their new driver.
#include "edoc/Aviso.h"
#include "edoc/TiposDocumento.h"
#include "edoc/eDoc.h"
#include "forms/PesquisaGlobal5.h"
#include "platform/core/Text.h"
#include "platform/db/Database.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Globals.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

using consulta::Texto;

// The employee's name and CPF/CNPJ come from the linked entity, so an employee whose ID_ENTIDADE
// has no match there gives no row, and inserirCondutorMDFe treats that as a driver not found.
const char* const kSqlDadosCondutor =
    "SELECT F.ID_ENTIDADE, E.CPF_CNPJ, E.NOME\n"
    "  FROM KORVA_RH.FUNCIONARIO F, KORVA_VEN.ENTIDADE E\n"
    " WHERE E.ID_ENTIDADE = F.ID_ENTIDADE\n"
    "   AND F.CODIGO_FUNCIONARIO = :CODIGO";

// The site's driver functions as an IN list of numbers: the setting is
// text, so only its whole numbers reach the statement ("NULL" when none).
std::string FuncoesMotorista(const std::string& configuracao) {
  // Cuts the text at commas, trims each piece and keeps those of one to nine digits: " 12, x,7"
  // becomes "12, 7". Anything else is dropped silently.
  std::string lista;
  size_t inicio = 0;
  // The test is <= so that an empty text still makes one pass. The last piece sets fim to the size
  // and inicio to one past it, which ends the loop.
  while (inicio <= configuracao.size()) {
    size_t fim = configuracao.find(',', inicio);
    if (fim == std::string::npos) fim = configuracao.size();
    const std::string codigo = core::Trim(configuracao.substr(inicio, fim - inicio));
    // Moved on before the filter below, because its continue would otherwise read the same piece
    // for ever.
    inicio = fim + 1;
    if (codigo.empty() || codigo.size() > 9 || codigo.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!lista.empty()) lista += ", ";
    lista += codigo;
  }
  return lista.empty() ? "NULL" : lista;
}

}  // namespace

// The chosen code is all that passes from the search to the insertion; the manifests are read
// again there from Q_MDFeSelecionado. EAbort goes on unlogged, while other errors end in the
// progress log.
void TF_eDoc::btnInserirCondutorClick(ui::TObject*) {
  try {
    selecionarMDFe();
    const core::Variant codigo = pesquisarCondutor();
    // Closing the search without a choice gives a null or empty code, and nothing is sent or
    // written.
    if (codigo.IsNullOrEmpty()) return;
    inserirCondutorMDFe(codigo);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    exibirErroLog(e.what());
  }
}

core::Variant TF_eDoc::pesquisarCondutor() {
  auto* pesquisa = dynamic_cast<TF_PesquisaGlobal5*>(&PesquisaGlobal(2));
  if (!pesquisa) throw core::ENotAvailable("A pesquisa F_PesquisaGlobal5 não está disponível nesta versão do módulo.");
  // A bind parameter carries one value, not a list, so the codes are joined into the statement as
  // text. With no usable code the condition becomes IN (NULL), which matches no row, and the
  // search comes up empty instead of failing on a syntax error.
  const std::string funcoes = FuncoesMotorista(consulta::Texto(RetornaConfiguracao("CODIGO_FUNCAO_MOTORISTA")));
  const std::string sql =
      "SELECT F.CODIGO_FUNCIONARIO \"Código\", E.CPF_CNPJ \"CPF\", E.NOME \"Nome\"\n"
      "  FROM KORVA_RH.FUNCIONARIO F, KORVA_VEN.ENTIDADE E\n"
      " WHERE E.ID_ENTIDADE = F.ID_ENTIDADE\n"
      "   AND F.CODIGO_FUNCAO IN (" + funcoes + ")\n"
      " ORDER BY F.CODIGO_FUNCIONARIO";
  return pesquisa->Open(sql, 1, 2, 3, pgWordSearch, "");
}

// Reads the driver once and uses that row for every manifest. Each manifest then has its own
// round: check the situation, send the event, insert the row, commit.
void TF_eDoc::inserirCondutorMDFe(const core::Variant& codigo) {
  db::TQuery condutor;
  consulta::Prepara(condutor, "Q_DadosCondutorMDFe", kSqlDadosCondutor);
  condutor.ParamByName("CODIGO").SetValue(codigo);
  condutor.Open();
  exibirLog("Configurando a Inserção do Condutor...", ui::clBlack);
  if (condutor.IsEmpty()) {
    exibirLog("Condutor " + codigo.AsString() + "não localizado...", ui::clRed);
    return;
  }
  db::TQuery& selecao = Q_MDFeSelecionado;
  // Reopened so that the loop tests the situations as they stand now, not as they were before the
  // search dialog.
  selecao.Close();
  selecao.Open();
  db::TDatabase& banco = db::DatabaseByName(kDataBase);
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    if (Texto(selecao, "SITUACAO_MDFE") != "A") {
      Aviso("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!");
      RichProgresso->Clear();
      return;
    }
    const double id = selecao.FieldByName("ID_MDFE").AsFloat();
    try {
      exibirLog("Configurando a Inserção do Condutor...", ui::clBlack);
      // An already open transaction is joined rather than nested, so the commit or rollback below
      // ends that one as well.
      if (!banco.InTransaction()) banco.StartTransaction();
      db::TQuery c;
      // Borrows the closing's query for the key, the protocol and the event's date-time; its
      // closing columns are not used here.
      abrirEncerramentoMDFe(c, id);
      // Named fields, each value encoded once: a driver's name cannot add a field.
      CamposManager campos = {{"ChaveNota", Texto(c, "CHAVE_ACESSO")},
                              {"DHEvento", Texto(c, "DATA_HORA_EVENTO")},
                              {"NumProtocolo", Texto(c, "NUMERO_PROTOCOLO")},
                              {"SequenciaEvento", "1"},
                              {"Documento", "ICO"},
                              {"NomeCondutor", Texto(condutor, "NOME")},
                              {"CPFCondutor", Texto(condutor, "CPF_CNPJ")}};
      exibirLog("Carregando dados Condutor...", ui::clBlack);
      exibirLog("Recebendo Retorno...", ui::clBlack);
      std::string resposta = Cliente.Post("mdfe", "inccond", campos);
      Cliente.validaException(resposta);
      // Written only after validaException has let the reply through, so a refused event leaves no
      // driver row.
      gravarCondutorMDFe(id, condutor);
      banco.Commit();
    } catch (const core::EAbort&) {
      if (banco.InTransaction()) banco.Rollback();
      throw;
    } catch (const std::exception& e) {
      if (banco.InTransaction()) banco.Rollback();
      // Leaves the loop as well as this manifest: the later ones are not tried, and
      // btnInserirCondutorClick logs the message.
      throw core::Exception(e.what());
    }
  }
}

// Has no commit of its own; the row stands or falls with the transaction of inserirCondutorMDFe.
// Name and CPF are stored in the row next to the entity's id.
void TF_eDoc::gravarCondutorMDFe(double id_mdfe, db::TDataSet& condutor) {
  db::TQuery q;
  consulta::Prepara(q, "Q_GravaCondutorMDFe",
                    "INSERT INTO KORVA_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF)\n"
                    "VALUES (:ID_MDFE_MOTORISTA, :ID_MDFE, :ID_ENTIDADE, :NOME, :CPF)");
  q.ParamByName("ID_MDFE_MOTORISTA").SetAsFloat(ProximoValorSequencia("KORVA_FIS.SQ_MDFE_MOTORISTA"));
  q.ParamByName("ID_MDFE").SetAsFloat(id_mdfe);
  q.ParamByName("ID_ENTIDADE").SetValue(condutor.FieldByName("ID_ENTIDADE").Value());
  q.ParamByName("NOME").SetAsString(Texto(condutor, "NOME"));
  q.ParamByName("CPF").SetAsString(Texto(condutor, "CPF_CNPJ"));
  q.ExecSQL();
}

// One manifest in A among all those loaded on the page is enough to show the button, whether it is
// selected or not. On another page, or with Q_MDFe closed, it is hidden. The scan moves the
// dataset's cursor, so it is set back to the first row.
void TF_eDoc::mostrarInserirCondutor() {
  bool autorizado = false;
  if (PageControl1->ActivePage() == TabSheetMDFe && Q_MDFe.Active()) {
    for (Q_MDFe.First(); !Q_MDFe.Eof() && !autorizado; Q_MDFe.Next())
      autorizado = Texto(Q_MDFe, "SITUACAO_MDFE") == "A";
    Q_MDFe.First();
  }
  btnInserirCondutor->SetVisible(autorizado);
}

}  // namespace nf::edoc
