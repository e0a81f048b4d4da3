// The NF-e and CT-e tables, and the routines their roads share: the state
// blocks, the selection check, the batch send, the consult and the resolve
// of one document, the cancellation facade around the dialog, and the
// e-mail resend.
#include "edoc/TiposDocumento.h"

#include <algorithm>
#include <vector>

#include "edoc/ArquivosExportados.h"
#include "edoc/Aviso.h"
#include "edoc/RotinasManager.h"
#include "edoc/TX2.h"
#include "edoc/eDoc.h"
#include "edoc/eDocCancelamento.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/net/Http.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Owned.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// The key is the second field at "|", whatever the configured delimiter; a
// line needs a third field.
std::string ChaveNaBarra(const std::string& linha, const std::string&) {
  // The line "135|KEY|100" gives KEY. "135|KEY" has no second bar and gives an empty string, which
  // makes enviarLote pass over the line. The delimiter parameter is unused and is there so that
  // the function fits the chaveDaLinha pointer.
  size_t p1 = linha.find('|');
  size_t p2 = p1 == std::string::npos ? std::string::npos : linha.find('|', p1 + 1);
  return p2 == std::string::npos ? std::string() : linha.substr(p1 + 1, p2 - p1 - 1);
}

// The key is the second field at the configured delimiter.
std::string ChaveNoDelimitador(const std::string& linha, const std::string& delimitador) {
  // Less strict than ChaveNaBarra: two fields are enough here, so a line that ends right after the
  // key still yields it.
  std::vector<std::string> campos = CamposRetorno(linha, delimitador);
  // The size is tested before campos[1] is read; an empty result tells enviarLote to skip the
  // line.
  return campos.size() < 2 ? std::string() : campos[1];
}

// For batch 57, AbreLote turns this into "NumLote=57" followed by "Formato=tx2". The number must
// reach the text, since enviarLoteAoManager later asks for the batch by "lote=57".
const TLinhaLote kCabecalhoNFe[] = {{.texto = "NumLote=", .valor = TLinhaLote::Valor::numeroLote}};
// The order is the order of writing: for batch 57 the text opens with incluirenviCTe, idLote=57,
// the versao line, salvarenviCTe and then Formato=tx2. An added line also needs linhasCabecalho
// raised in kTipoCTe, or it is not written.
const TLinhaLote kCabecalhoCTe[] = {{.texto = "incluirenviCTe"},
                                    {.texto = "idLote=", .valor = TLinhaLote::Valor::numeroLote},
                                    {.texto = "versao=", .valor = TLinhaLote::Valor::versaoModal},
                                    {.texto = "salvarenviCTe"}};

// The invoice's recipient.
void DestinatarioNFe(const db::TDataSet& selecao, std::string& nome, double& entidade) {
  // The entity found here is what enviarEmailDocumento binds to Q_email to find the addresses; the
  // name appears just in the log lines.
  nome = selecao.FieldByName("NOME_DEST").AsString();
  entidade = consulta::Numero(selecao, "ID_ENTIDADE_DEST");
}

// The party the CT-e names as the one paying the freight (TOMADOR_PAPEL 0-4).
void DestinatarioCTe(const db::TDataSet& selecao, std::string& nome, double& entidade) {
  // The position in this array is the value of TOMADOR_PAPEL, and the text is the prefix of the
  // selection's column names, so neither the order nor the spelling can change alone.
  static const char* const partes[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
  const db::TField& papel = selecao.FieldByName("TOMADOR_PAPEL");
  // Both results are cleared first, so a null role or one outside 0 to 4 returns an empty name and
  // entity 0 instead of what the caller held before.
  entidade = 0;
  nome.clear();
  if (papel.IsNull() || papel.AsInteger() < 0 || papel.AsInteger() > 4) return;
  // Role 3, for example, reads DESTINATARIO_ID_ENTIDADE and DESTINATARIO_NOME.
  const std::string parte = partes[papel.AsInteger()];
  entidade = consulta::Numero(selecao, (parte + "_ID_ENTIDADE").c_str());
  nome = selecao.FieldByName(parte + "_NOME").AsString();
}

// The states in which resolverDocumento still posts a resolve. The empty string belongs here: a
// consult that brings no state counts as pending. The length is repeated by hand in
// quantosPendentes, so an added state needs that number changed too.
const char* const kPendentesNFe[] = {"P", "", "REGISTRADA", "ENVIADA", "RECEBIDA"};
// Differs from the NF-e list in its last entry: a CT-e consulted as REJEITADA is resolved again,
// while RECEBIDA is not pending here.
const char* const kPendentesCTe[] = {"P", "", "REGISTRADA", "ENVIADA", "REJEITADA"};

}  // namespace

// A null pointer in a row means that the kind has no such step. An emission mode other than 1
// needs a contingency reason on send, and resolve accepts modes 1 and 3. With no falhaAplicacao, a
// failure while applying one reply ends the whole batch's processing. kTipoNFSe copies
// verificacao, situacoes, cancelamento and xml from this row, so a change there reaches the NFS-e
// as well, and the row must stay defined above that one.
const TTipoDocumento kTipoNFe = {
    .servico = "nfe",
    .rotulo = "NFe",
    .campoId = "ID_NOTA_FISCAL",
    .consultaSituacao = "Q_SituacaoNFe",
    .selecionar = &TF_eDoc::selecionarNFe,
    .canceladaMostraGrupo = true,
    .formaEmissao = &TF_eDoc::obterFormaEmissaoNFe,
    .verificacao = {.nenhum = "Atenção! Selecione uma nota para prosseguir! ",
                    .maximoEnvio = 50,
                    .acimaDoMaximo = "Atenção! Envio não permitido, selecione no máximo 50 NFe´s",
                    .consulta = "Q_SituacaoSelecao",
                    .sql = "SELECT COUNT(*) QTDE\n"
                           "  FROM KORVA_NFE.NOTA_FISCAL NF\n"
                           " WHERE NF.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM KORVA.CLAUSULA_IN C WHERE C.CHAVE = 1)\n"
                           "   AND NVL(NF.SITUACAO, ' ') <> :SITUACAO",
                    .somenteEnviar = "Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver "
                                     "caso tenha NFe em Processamento.",
                    .somenteResolver = "Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão "
                                       "enviar caso tenha NFe em Digitação.",
                    .propria = nullptr,
                    .exigeMotivo = [](int16_t codigo) { return codigo != 1; }},
    .envio = {.numeracao = "NFE",
              .numeracaoAutomatica = "Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r "
                                     "     automática ativa no ManagerEdoc.",
              .sequencia = "KORVA_NFE.SQ_NUMERO_LOTE",
              .cabecalho = kCabecalhoNFe,
              .linhasCabecalho = 1,
              .montando = "Montando lote de envio NFe...",
              .processando = "Processando retorno...",
              .camposLote = "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,"
                            "nnf,serie,nprotcanc,xmldestinatario",
              .visaoLote = "TspdNFe",
              .envioProprio = nullptr,
              .podeEnviar = &TF_eDoc::podeEnviarLoteNFe,
              .adicionar = &TF_eDoc::adicionarNFeAoLote,
              .reabreSelecao = false,
              .chaveDaLinha = ChaveNaBarra,
              .aplicar = &TF_eDoc::aplicarEExibirNFe,
              .falhaAplicacao = nullptr},
    .consulta = {.campos = "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,"
                           "numero,serie,nprotcanc"},
    .situacoes =
        {.processamento = {.sql = "BEGIN\n"
                                  "  UPDATE KORVA_NFE.NOTA_FISCAL\n"
                                  "     SET SITUACAO = 'P',\n"
                                  "         USUARIO_TRANSMISSAO = TRIM(USER)\n"
                                  "   WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL;\n"
                                  "  COMMIT;\n"
                                  "END;",
                           .erro = "Problemas ao setar a NFe em processamento\r"},
         .digitacao = {.sql = "BEGIN\n"
                              "  UPDATE KORVA_NFE.NOTA_FISCAL\n"
                              "     SET SITUACAO = 'D'\n"
                              "   WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL;\n"
                              "  COMMIT;\n"
                              "END;",
                       .erro = "Problemas ao setar a NFe em digitação\r"},
         .autorizada = {.sql = "BEGIN\n"
                               "  UPDATE KORVA_NFE.NOTA_FISCAL\n"
                               "     SET SITUACAO = 'A',\n"
                               "         DATA_AUTORIZACAO = TO_DATE(:DATA_AUTORIZACAO, 'dd/MM/YYYY HH24:MI:ss'),\n"
                               "         NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO\n"
                               "   WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL;\n"
                               "  COMMIT;\n"
                               "END;",
                        .erro = "Problemas ao setar a NFe para Autorizada\r"},
         .denegada = {.sql = "BEGIN\n"
                             "  KORVA_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE(:ID_NOTA_FISCAL);\n"
                             "  COMMIT;\n"
                             "END;",
                      .erro = "Problemas ao setar a situação da NFe para Denegada!\r"}},
    .resolve = {.pendentes = kPendentesNFe,
                .quantosPendentes = 5,
                .naoEncontrada = "EspdManNFeHandleNotFoundException",
                .verificaParalisacao = false,
                .descartaAoFalhar = false,
                .permiteModo = [](int16_t codigo) { return codigo == 1 || codigo == 3; },
                .semChave = &TF_eDoc::resolverNFeSemChave,
                .resolvidoSemMotivo = nullptr,
                .descartar = &TF_eDoc::descartarNFe,
                .emDigitacao = &TF_eDoc::marcarNFeEmDigitacao,
                .aplicar = &TF_eDoc::aplicarEExibirNFe},
    .passos = {.status = nullptr,
               .antesDoLote = &TF_eDoc::iniciarEnvioNFe,
               .aposLote = &TF_eDoc::concluirLoteNFe,
               .aposEnvio = &TF_eDoc::concluirEnvioNFe,
               .aposResolve = &TF_eDoc::concluirResolveNFe,
               .falhaAposLinhaEmBranco = true},
    .cancelamento = {.pergunta = "Deseja realmente Cancelar esta(s) NFe(s)?",
                     .verificaSelecao = &TF_eDoc::verificaSelecaoCancelamento,
                     .gerencia = &TF_eDoc::gerenciaCancelamentoComViagem,
                     .reabreParametrosVendas = false,
                     .depois = &TF_eDoc::exibirGrupoCancelamento},
    .nenhumMarcado = "Atenção! Selecione uma nota para prosseguir! ",
    .xml = {.recusaAntes = "A(s) nota(s) ",
            .recusaDepois = " selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de notas "
                            "fiscais Autorizadas ou Canceladas! ",
            .campoChave = "ChaveNota",
            .grupoECnpj = false,
            .exportacaoPropria = &TF_eDoc::exportarXMLNFSe},
    .email = {.pergunta = "Deseja reenviar o email da nota Fiscal eletrônica?",
              .destinatario = DestinatarioNFe,
              .depois = &TF_eDoc::reenviarBoletosNFe,
              .recusaAntes = "Para a(s) nota(s) ",
              .recusaDepois = " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
                              "notas fiscais Autorizadas ou Canceladas! ",
              .assunto = "NOTA FISCAL ELETRÔNICA : ",
              .texto = "Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica",
              .semCadastro = "Não  existe email cadastrado para destinatário: ",
              .rotuloSemCadastro = ", nota :",
              .rotuloEnviado = "! Nota: ",
              .retiraOK = true},
};

// The selection query also counts a CT-e that is not closed, so an open one blocks both send and
// resolve. No reason is asked except in mode 5, and resolve needs mode 1. Going back to 'D' also
// resets FORMA_EMISSAO to 1. The denied block switches replication mode off in its exception
// handler before raising again, so an error in the UPDATE does not leave it on.
const TTipoDocumento kTipoCTe = {
    .servico = "cte",
    .rotulo = "CTe",
    .campoId = "ID_CTE",
    .consultaSituacao = "Q_SituacaoCTe",
    .selecionar = &TF_eDoc::selecionarCTe,
    .canceladaMostraGrupo = false,
    .formaEmissao = &TF_eDoc::obterFormaEmissaoCTe,
    .verificacao = {.nenhum = "Atenção! Selecione um CTe para prosseguir! ",
                    .maximoEnvio = 0,
                    .acimaDoMaximo = nullptr,
                    .consulta = "Q_SituacaoSelecaoCTe",
                    .sql = "SELECT COUNT(*) QTDE\n"
                           "  FROM KORVA_FIS.CTE C\n"
                           " WHERE C.ID_CTE IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 1)\n"
                           "   AND (NVL(C.SITUACAO, ' ') <> :SITUACAO OR NVL(C.FECHADO, 0) = 0)",
                    .somenteEnviar = "Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o "
                                     "botão resolver caso tenha CTe em Processamento.",
                    .somenteResolver = "Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o botão "
                                       "enviar caso tenha CTe em Digitação.",
                    .propria = &TF_eDoc::verificaNFeViagemCTe,
                    .exigeMotivo = [](int16_t codigo) { return codigo == 5; }},
    .envio = {.numeracao = "CTE",
              .numeracaoAutomatica = "Atenção! Operação não permitida!\r    O ducumento CT-e está com numeração\r "
                                     "     automática ativa no ManagerEdoc.",
              .sequencia = "korva_fis.sq_cte_numero_lote",
              .cabecalho = kCabecalhoCTe,
              .linhasCabecalho = 4,
              .montando = "Montando lote de envio CTe...",
              .processando = nullptr,
              .camposLote = "nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,dtCancelamento,"
                            "dtAutorizacao,nct,serie,nprotcanc,xmlcteautorizado",
              .visaoLote = "TspdCTe",
              .envioProprio = &TF_eDoc::enviarCTeUmAUm,
              .podeEnviar = nullptr,
              .adicionar = &TF_eDoc::adicionarCTeAoLote,
              .reabreSelecao = true,
              .chaveDaLinha = ChaveNoDelimitador,
              .aplicar = &TF_eDoc::aplicarEnvioCTe,
              .falhaAplicacao = &TF_eDoc::falhaAplicacaoCTe},
    .consulta = {.campos = "nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,dtCancelamento,"
                           "dtAutorizacao,numero,serie"},
    .situacoes = {.processamento = {.sql = "BEGIN\n"
                                           "  UPDATE KORVA_FIS.CTE\n"
                                           "     set situacao = 'P' ,\n"
                                           "         USUARIO_TRANSMISSAO = TRIM(USER)\n"
                                           "   WHERE ID_CTE = :ID_CTE;\n"
                                           "  COMMIT;\n"
                                           "END;",
                                    .erro = "Problemas ao setar a CTe em processamento\r"},
                  .digitacao = {.sql = "BEGIN\n"
                                       "  UPDATE KORVA_FIS.CTE\n"
                                       "     SET SITUACAO = 'D',\n"
                                       "         FORMA_EMISSAO = 1\n"
                                       "   WHERE ID_CTE = :ID_CTE;\n"
                                       "  COMMIT;\n"
                                       "END;",
                                .erro = "Problemas ao setar a CTe em digitação\r"},
                  .autorizada = {.sql = "BEGIN\n"
                                        "  UPDATE KORVA_FIS.CTE\n"
                                        "     SET SITUACAO = 'A',\n"
                                        "         DATA_AUTORIZACAO = TO_DATE(:data_autorizacao,'dd/MM/YYYY "
                                        "HH24:MI:ss'),\n"
                                        "         NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO\n"
                                        "   WHERE ID_CTE = :ID_CTE;\n"
                                        "  COMMIT;\n"
                                        "END;",
                                 .erro = "Problemas ao setar a CTe para Autorizada\r"},
                  .denegada = {.sql = "BEGIN\n"
                                      "  BEGIN\n"
                                      "    korva.pkg_rpl.enable_replication_mode;\n"
                                      "    UPDATE KORVA_FIS.CTE SET SITUACAO = 'G' WHERE ID_CTE = :ID_CTE;\n"
                                      "    korva.pkg_rpl.disable_replication_mode;\n"
                                      "  EXCEPTION\n"
                                      "    WHEN OTHERS THEN\n"
                                      "      korva.pkg_rpl.disable_replication_mode;\n"
                                      "      RAISE;\n"
                                      "  END;\n"
                                      "  COMMIT;\n"
                                      "  korva_fis.pkg_cte.cancelar_cte(:id_cte,sysdate,'G');\n"
                                      "  COMMIT;\n"
                                      "END;",
                               .erro = "Problemas ao setar a CTe para Denegada\r"}},
    .resolve = {.pendentes = kPendentesCTe,
                .quantosPendentes = 5,
                .naoEncontrada = "EspdManCTeHandleNotFoundException",
                .verificaParalisacao = true,
                .descartaAoFalhar = true,
                .permiteModo = [](int16_t codigo) { return codigo == 1; },
                .semChave = nullptr,
                .resolvidoSemMotivo = "CTe Resolvido, faça as correções e transmita novamente",
                .descartar = &TF_eDoc::descartarCTe,
                .emDigitacao = &TF_eDoc::setarSituacaoCTeDigitacao,
                .aplicar = &TF_eDoc::aplicarResolveCTe},
    .passos = {.status = &TF_eDoc::atualizarStatusCTe,
               .antesDoLote = nullptr,
               .aposLote = nullptr,
               .aposEnvio = &TF_eDoc::averbarCTe,
               .aposResolve = &TF_eDoc::averbarCTe,
               .falhaAposLinhaEmBranco = false},
    .cancelamento = {.pergunta = "Deseja realmente Cancelar esta(s) CTe(s)?",
                     .verificaSelecao = &TF_eDoc::verificaSelecaoCancelamentoCTe,
                     .gerencia = &TF_eDoc::gerenciarCancelamentoCTe,
                     .reabreParametrosVendas = true,
                     .depois = &TF_eDoc::cancelarAverbacaoCTe},
    .nenhumMarcado = "Atenção! Selecione uma CTe para prosseguir! ",
    .xml = {.recusaAntes = "A(s) CTe(s) ",
            .recusaDepois = " selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes "
                            "Autorizadas ou Canceladas! ",
            .campoChave = "chavenota",
            .grupoECnpj = true,
            .exportacaoPropria = nullptr},
    .email = {.pergunta = "Deseja reenviar o email da CTe?",
              .destinatario = DestinatarioCTe,
              .depois = nullptr,
              .recusaAntes = "Para a(s) cte(s) ",
              .recusaDepois = " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
                              "CTes Autorizadas ou Canceladas! ",
              .assunto = "Envio de Conhecimento Transporte Eletrônico CT-e: ",
              .texto = "Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico",
              .semCadastro = "Não existe email cadastrado para destinatário: ",
              .rotuloSemCadastro = ", cte :",
              .rotuloEnviado = "! CTe: ",
              .retiraOK = false},
};

// --- NFS-e: the NF-e's checks, states, cancellation and XML; its own batch
// header (no number), batch road, resolve and e-mail fields.
namespace {
// The second line is left out when the city is VESSARO, so the header has two lines there and
// three elsewhere. The last line needs the cidade argument of CabecalhoLote; AbreLote does not
// pass one.
const TLinhaLote kCabecalhoNFSe[] = {{.texto = "formato=tx2"},
                                     {.texto = "padrao=TecnoNFSe", .valor = TLinhaLote::Valor::padraoForaDeVessaro},
                                     {.texto = "nomecidade=", .valor = TLinhaLote::Valor::nomeCidade}};
}  // namespace

// adicionar and chaveDaLinha are null, so enviarLoteNFSe must return true to keep enviarLote from
// going on to its general part. Likewise resolve.lote replaces the loop over documents in
// resolverDocumentos, which is why descartar and semChave can be null. There is no sequence, so
// CabecalhoLote returns 0. The e-mail takes its document fields from camposEmailNFSe in place of
// ChaveNota, and asks for no PDF.
const TTipoDocumento kTipoNFSe = {
    .servico = "nfse",
    .rotulo = "NFSe",
    .campoId = "ID_NOTA_FISCAL",
    .consultaSituacao = "Q_SituacaoNFe",
    .selecionar = &TF_eDoc::selecionarNFSe,
    .canceladaMostraGrupo = true,
    .formaEmissao = &TF_eDoc::obterFormaEmissaoNFe,
    .verificacao = kTipoNFe.verificacao,
    .envio = {.numeracao = "NFSE",
              .numeracaoAutomatica = "",
              .sequencia = nullptr,
              .cabecalho = kCabecalhoNFSe,
              .linhasCabecalho = 3,
              .montando = "Montando lote de envio NFSe...",
              .processando = nullptr,
              .camposLote = nullptr,
              .visaoLote = "TspdNFSe",
              .envioProprio = &TF_eDoc::enviarLoteNFSe,
              .podeEnviar = nullptr,
              .adicionar = nullptr,
              .reabreSelecao = false,
              .chaveDaLinha = nullptr,
              .aplicar = &TF_eDoc::aplicarRetornoNFSe,
              .falhaAplicacao = nullptr},
    .consulta = {.campos = "nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,"
                           "serie,nprotcanc"},
    .situacoes = kTipoNFe.situacoes,
    .resolve = {.pendentes = kPendentesNFe,
                .quantosPendentes = 5,
                .naoEncontrada = "EspdManNFSeHandleNotFoundException",
                .verificaParalisacao = false,
                .descartaAoFalhar = false,
                .permiteModo = [](int16_t) { return true; },
                .semChave = nullptr,
                .resolvidoSemMotivo = nullptr,
                .descartar = nullptr,
                .emDigitacao = &TF_eDoc::marcarNFeEmDigitacao,
                .aplicar = &TF_eDoc::aplicarRetornoNFSe,
                .lote = &TF_eDoc::resolverLoteNFSe},
    .passos = {.status = &TF_eDoc::validarStatusNFSe,
               .antesDoLote = nullptr,
               .aposLote = nullptr,
               .aposEnvio = &TF_eDoc::concluirEnvioNFSe,
               .aposResolve = &TF_eDoc::atualizarSelecaoNFSe,
               .falhaAposLinhaEmBranco = false},
    .cancelamento = kTipoNFe.cancelamento,
    .nenhumMarcado = "Atenção! Selecione uma NFS-e para prosseguir! ",
    .xml = kTipoNFe.xml,
    .email = {.pergunta = "Deseja reenviar o email da NFS-e?",
              .destinatario = DestinatarioNFe,
              .depois = &TF_eDoc::concluirEmailNFSe,
              .recusaAntes = "Para a(s) NFSe(s) ",
              .recusaDepois = " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
                              "NFSes Autorizadas ou Canceladas! ",
              .assunto = "Envio de Nota de Serviço Eletronica - ",
              .texto = "Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: ",
              .semCadastro = "Não existe email cadastrado para destinatário: ",
              .rotuloSemCadastro = ", nota :",
              .rotuloEnviado = "! Nota: ",
              .retiraOK = false,
              .campoEndereco = "EmailTomador",
              .camposDocumento = &TF_eDoc::camposEmailNFSe,
              .textoComNumero = true,
              .semAnexoPDF = true},
};
// --- end of the NFS-e row

// --- MDF-e: the manifest's row (its cancel, e-mail and XML fields come with the later actions) ---------

namespace {

// A reply line of the MDF-e send gives the key in its second field; a
// contingency line ("999" or "CONTINGÊNCIA") in its first.
std::string ChaveDoEnvioMDFe(const std::string& linha, const std::string& delimitador) {
  // Starts from the whole line, so that a contingency line, which begins with the key, goes
  // straight to the final cut.
  std::string resto = linha;
  if (linha.find("999") == std::string::npos && core::UpperCase(linha).find("CONTINGÊNCIA") == std::string::npos) {
    // Drops the first field. The delimiter's own length is skipped, so one of several characters
    // works too; without a delimiter in the line the result is empty, and consultarEnvioPorChave
    // passes over it.
    size_t p = delimitador.empty() ? std::string::npos : linha.find(delimitador);
    resto = p == std::string::npos ? std::string() : linha.substr(p + delimitador.size());
  }
  // Cuts at the next delimiter: with ";" the line "100;KEY;OK" was reduced to "KEY;OK" and now
  // gives "KEY". When nothing follows the key, the remaining text is the key.
  size_t p = delimitador.empty() ? std::string::npos : resto.find(delimitador);
  return p == std::string::npos ? resto : resto.substr(0, p);
}

// The e-mail addresses of a manifest: the invoicing ('FA') registrations of
// the recipients of its CT-e, of its NF-e, of its other documents that name
// one, and of its issuer.
const char* const kSqlMDFeEmail =
    "SELECT DISTINCT E.EMAIL\n"
    "  FROM KORVA_VEN.ENTIDADE_EMAIL E\n"
    " WHERE E.TIPO_MAIL = 'FA'\n"
    "   AND E.ID_ENTIDADE IN (SELECT C.DESTINATARIO_ID_ENTIDADE\n"
    "                           FROM KORVA_FIS.MDFE_DOCUMENTO D, KORVA_FIS.CTE C\n"
    "                          WHERE C.ID_CTE = D.ID_CTE\n"
    "                            AND D.ID_MDFE = :ID_MDFE\n"
    "                         UNION\n"
    "                         SELECT N.ID_ENTIDADE_DEST\n"
    "                           FROM KORVA_FIS.MDFE_DOCUMENTO D, KORVA_NFE.NOTA_FISCAL N\n"
    "                          WHERE N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL\n"
    "                            AND D.ID_MDFE = :ID_MDFE\n"
    "                         UNION\n"
    "                         SELECT D.DESTINATARIO_ID_ENTIDADE\n"
    "                           FROM KORVA_FIS.MDFE_DOCUMENTO D\n"
    "                          WHERE D.DESTINATARIO_ID_ENTIDADE IS NOT NULL\n"
    "                            AND D.ID_MDFE = :ID_MDFE\n"
    "                         UNION\n"
    "                         SELECT M.EMITENTE_ID_ENTIDADE\n"
    "                           FROM KORVA_FIS.MDFE M\n"
    "                          WHERE M.ID_MDFE = :ID_MDFE)\n"
    " ORDER BY E.EMAIL";

// A manifest has no single recipient: its addresses come from kSqlMDFeEmail.
void SemDestinatario(const db::TDataSet&, std::string& nome, double& entidade) {
  // Clearing both is harmless to the MDF-e mail: with sqlEnderecos set, enviarEmailDocumento binds
  // the manifest's id instead of the entity, and enviadoNomeiaEndereco makes the log show the
  // address in place of this empty name.
  nome.clear();
  entidade = 0;
}

// The same states as for the CT-e. Its length is repeated in the row's quantosPendentes.
const char* const kPendentesMDFe[] = {"P", "", "REGISTRADA", "ENVIADA", "REJEITADA"};

}  // namespace

// ligaOperacao makes the selection query receive the operation letter and work out the expected
// state itself. Since chaveDoEnvio is set, the send goes through consultarEnvioPorChave, which
// does not use visaoLote; that is why it can be null. The number and state columns have their own
// names here, so shared code must read them through campoNumero and campoSituacao. Two not-found
// class names are accepted on resolve. semCadastro is null, so a manifest without addresses logs
// no missing-address line.
const TTipoDocumento kTipoMDFe = {
    .servico = "mdfe",
    .rotulo = "MDFe",
    .campoId = "ID_MDFE",
    .consultaSituacao = "Q_SituacaoMDFe",
    .selecionar = &TF_eDoc::selecionarMDFe,
    .canceladaMostraGrupo = false,
    .formaEmissao = &TF_eDoc::retornarFormaEmissaoMDFe,
    .verificacao = {.nenhum = "Atenção! Selecione um MDFe para prosseguir! ",
                    .maximoEnvio = 0,
                    .acimaDoMaximo = nullptr,
                    .consulta = "Q_SituacaoSelecaoMDFe",
                    .sql = "SELECT COUNT(*) QTDE\n"
                           "  FROM KORVA_FIS.MDFE M\n"
                           " WHERE M.ID_MDFE IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = 1)\n"
                           "   AND NVL(M.SITUACAO_MDFE, ' ') <> CASE WHEN :OPERACAO = 'E' THEN 'D' ELSE 'P' END",
                    .somenteEnviar = "Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão "
                                     "resolver caso tenha MDFe em Processamento.",
                    .somenteResolver = "Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o "
                                       "botão enviar caso tenha MDFe em Digitação.",
                    .propria = nullptr,
                    .exigeMotivo = [](int16_t codigo) { return codigo == 2; },
                    .ligaOperacao = true},
    .envio = {.numeracao = "MDFE",
              .numeracaoAutomatica = "Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r "
                                     "     automática ativa no ManagerEdoc.",
              .sequencia = "KORVA_FIS.SQ_MDFE_NUMERO_LOTE",
              // Each manifest carries its own batch head (montarTX2MDFe).
              .cabecalho = nullptr,
              .linhasCabecalho = 0,
              .montando = "Montando lote de envio MDFe...",
              .processando = nullptr,
              .camposLote = "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,"
                            "nmdf,serie,nprotcanc,dtEncerramento,nprotenc,nlote",
              .visaoLote = nullptr,
              .envioProprio = nullptr,
              .podeEnviar = nullptr,
              .adicionar = &TF_eDoc::adicionarMDFeAoLote,
              .reabreSelecao = true,
              .chaveDaLinha = ChaveNoDelimitador,
              .aplicar = &TF_eDoc::aplicarEnvioMDFe,
              .falhaAplicacao = &TF_eDoc::falhaAplicacaoMDFe,
              .auditoria = "MDFE",
              .chaveDoEnvio = ChaveDoEnvioMDFe},
    .consulta = {.campos = "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,"
                           "nmdf,serie,nprotcanc,dtencerramento,nprotenc",
                 .semCnpj = true},
    .situacoes = {.processamento = {.sql = "BEGIN\n"
                                           "  UPDATE KORVA_FIS.MDFE\n"
                                           "     SET SITUACAO_MDFE = 'P',\n"
                                           "         USUARIO_TRANSMISSAO = TRIM(USER)\n"
                                           "   WHERE ID_MDFE = :ID_MDFE;\n"
                                           "  COMMIT;\n"
                                           "END;",
                                    .erro = "Problemas ao setar a MDFe em processamento\r"},
                  .digitacao = {.sql = "BEGIN\n"
                                       "  UPDATE KORVA_FIS.MDFE\n"
                                       "     SET SITUACAO_MDFE = 'D',\n"
                                       "         FORMA_EMISSAO = 1\n"
                                       "   WHERE ID_MDFE = :ID_MDFE;\n"
                                       "  COMMIT;\n"
                                       "END;",
                                .erro = "Problemas ao setar a MDFe em digitação\r"},
                  .autorizada = {.sql = "BEGIN\n"
                                        "  UPDATE KORVA_FIS.MDFE\n"
                                        "     SET SITUACAO_MDFE = 'A',\n"
                                        "         DATA_AUTORIZACAO = TO_DATE(:DATA_AUTORIZACAO, 'dd/MM/YYYY "
                                        "HH24:MI:ss'),\n"
                                        "         NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO\n"
                                        "   WHERE ID_MDFE = :ID_MDFE;\n"
                                        "  COMMIT;\n"
                                        "END;",
                                 .erro = "Problemas ao setar a MDFe para Autorizada\r"},
                  // The database's text alone.
                  .denegada = {.sql = "BEGIN\n"
                                      "  KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
                                      "  UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'G' WHERE ID_MDFE = :ID_MDFE;\n"
                                      "  COMMIT;\n"
                                      "  KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
                                      "EXCEPTION\n"
                                      "  WHEN OTHERS THEN\n"
                                      "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
                                      "    RAISE;\n"
                                      "END;",
                               .erro = ""}},
    .resolve = {.pendentes = kPendentesMDFe,
                .quantosPendentes = 5,
                .naoEncontrada = "EspdManCTeHandleNotFoundException",
                .naoEncontradaOutra = "EspdManMDFeHandleNotFoundException",
                .verificaParalisacao = false,
                .descartaAoFalhar = true,
                .permiteModo = [](int16_t codigo) { return codigo == 1; },
                .semChave = nullptr,
                .resolvidoSemMotivo = "MDFe Resolvido, faça as correções e transmita novamente",
                .descartar = &TF_eDoc::descartarMDFe,
                .emDigitacao = &TF_eDoc::setarSituacaoMDFeDigitacao,
                .aplicar = &TF_eDoc::aplicarResolveMDFe},
    .passos = {.status = &TF_eDoc::validarStatusMDFe,
               .antesDoLote = nullptr,
               .aposLote = nullptr,
               .aposEnvio = &TF_eDoc::reselecionarMDFePasso,
               .aposResolve = &TF_eDoc::reselecionarMDFePasso,
               .falhaAposLinhaEmBranco = false},
    .cancelamento = {.pergunta = "Deseja realmente Cancelar esta(s) MDFe(s)?",
                     .verificaSelecao = &TF_eDoc::validarSelecaoCancelamentoMDFe,
                     .gerencia = &TF_eDoc::cancelarLoteMDFe,
                     .reabreParametrosVendas = false,
                     .depois = nullptr},
    .nenhumMarcado = "Atenção! Selecione uma MDFe para prosseguir! ",
    .xml = {.recusaAntes = "O(s) MDFe(s) ",
            .recusaDepois = " selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes "
                            "Autorizados ou Cancelados! ",
            .campoChave = "ChaveNota",
            .grupoECnpj = false,
            .exportacaoPropria = nullptr},
    // The addresses are those of the manifest's documents and issuer.
    .email = {.pergunta = "Deseja reenviar o email da MDFe?",
              .destinatario = SemDestinatario,
              .depois = nullptr,
              .recusaAntes = "Para a(s) mdfe(s) ",
              .recusaDepois = " selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de "
                              "MDFes Autorizadas ou Canceladas! ",
              .assunto = "Envio de Manifesto Eletrônico de Documentos Fiscais",
              .texto = "Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais",
              .semCadastro = nullptr,
              .rotuloSemCadastro = nullptr,
              .rotuloEnviado = "! MDFe: ",
              .retiraOK = false,
              .consultaEnderecos = "Q_MDFeEmail",
              .sqlEnderecos = kSqlMDFeEmail,
              .assuntoSemNumero = true,
              .enviadoNomeiaEndereco = true},
    .campoNumero = "NUMERO_MDFE",
    .campoSituacao = "SITUACAO_MDFE",
};

// Common path of the state writes: sql must be a complete block, including its own COMMIT, since
// nothing is committed here. liga binds the parameters, and may be empty for a block without any.
void BlocoSituacao(const TTipoDocumento& tipo, const std::string& sql,
                   const std::function<void(db::TQuery&)>& liga, const std::string& prefixo) {
  // The query object is created inside the try, so that a failure to prepare or bind is reported
  // with the same prefix as one in the execution.
  try {
    db::TQuery q;
    // A row that names no connection uses kDataBase; the two point-of-sale rows name theirs.
    consulta::PreparaEm(q, tipo.banco ? tipo.banco : kDataBase, tipo.consultaSituacao, sql);
    if (liga) liga(q);
    q.ExecSQL();
  } catch (const core::EAbort&) {
    // An abort is a silent stop, not an error. Wrapped in a core::Exception it would reach the
    // user as a message, so it passes unchanged, here and in the other handlers.
    throw;
  } catch (const std::exception& e) {
    // The prefix goes in front of the database's text. The MDF-e's denied state has an empty one,
    // so there the database's message stands alone.
    throw core::Exception(prefixo + std::string(e.what()));
  }
}

// autorizacao is given for the authorised state and left null for the others, whose SQL has no
// date or protocol parameter to bind.
void GravaSituacao(const TTipoDocumento& tipo, const TTipoDocumento::Escrita& escrita, double id,
                   const TRetornoManager* autorizacao) {
  // escrita.sql becomes a std::string here, so it must not be null. The coupon rows have no
  // authorised SQL, and that state therefore cannot be written through this function.
  BlocoSituacao(
      tipo, escrita.sql,
      [&](db::TQuery& q) {
        // campoId serves both as a column of the selection and as the name of the SQL parameter,
        // so each block has to call its key parameter exactly like that column.
        q.ParamByName(tipo.campoId).SetAsFloat(id);
        if (!autorizacao) return;
        // The date travels as text and is converted by the block's TO_DATE, so it must come as
        // day/month/year with a 24-hour time, for example 31/12/2024 23:59:58.
        q.ParamByName("DATA_AUTORIZACAO").SetAsString(autorizacao->dataAutorizacao);
        q.ParamByName("NUMERO_PROTOCOLO").SetAsString(autorizacao->protocolo);
      },
      escrita.erro);
}

// Writes the kind's header lines and returns the batch number, which the caller needs again to ask
// the manager for the replies.
int64_t CabecalhoLote(const TTipoDocumento& tipo, core::TStringList& lote, const std::string& versao,
                      const std::string& cidade) {
  // The number is taken before a document has been added, so a batch that ends up empty leaves its
  // number unused. A kind without a sequence gets 0.
  auto numero = tipo.envio.sequencia ? static_cast<int64_t>(ProximoValorSequencia(tipo.envio.sequencia)) : 0;
  // The count comes from the row, as the table is a bare pointer. With a count of 0, as for the
  // MDF-e, the null cabecalho is not touched.
  for (int i = 0; i < tipo.envio.linhasCabecalho; ++i) {
    const TLinhaLote& linha = tipo.envio.cabecalho[i];
    switch (linha.valor) {
      case TLinhaLote::Valor::nenhum: lote.Add(linha.texto); break;
      case TLinhaLote::Valor::numeroLote: lote.Add(linha.texto + std::to_string(numero)); break;
      case TLinhaLote::Valor::versaoModal: lote.Add(linha.texto + versao); break;
      // The one line that can be missing. The comparison is exact, so the city must arrive in the
      // same capitals as the constant.
      case TLinhaLote::Valor::padraoForaDeVessaro:
        if (cidade != "VESSARO") lote.Add(linha.texto);
        break;
      case TLinhaLote::Valor::nomeCidade: lote.Add(linha.texto + cidade); break;
    }
  }
  return numero;
}

int64_t AbreLote(const TTipoDocumento& tipo, core::TStringList& lote, const std::string& versao) {
  int64_t numero = CabecalhoLote(tipo, lote, versao);
  // Added after the kind's own header. For the MDF-e, which has no header table, it is the first
  // line of the batch.
  lote.Add("Formato=tx2");
  return numero;
}

// --- selection check ------------------------------------------------------------------------------

bool TF_eDoc::verificaSelecao(const TTipoDocumento& tipo, db::TQuery& selecao, const std::string& operacao) {
  // Shows a warning for each failed check and goes on, so that the user sees several problems in
  // one attempt; the result is false if one of them failed. The limit on the number of documents
  // is the exception and returns at once.
  const TTipoDocumento::Verificacao& v = tipo.verificacao;
  // "E" is the send; any other value is treated as the resolve, with 'P' as the expected state and
  // the resolve's warning.
  const bool envio = operacao == "E";
  bool ok = true;
  if (selecao.IsEmpty()) {
    Aviso(v.nenhum);
    ok = false;
  }
  // A limit of 0 means none. With the NF-e's 50, a selection of 50 passes and one of 51 is
  // refused.
  if (envio && v.maximoEnvio > 0 && selecao.RecordCount() > v.maximoEnvio) {
    Aviso(v.acimaDoMaximo);
    return false;
  }
  // The query does not receive the selection: it reads the ids stored in KORVA.CLAUSULA_IN under
  // key 1. The marked ids must therefore be in that table before this check runs.
  db::TQuery q;
  consulta::Prepara(q, v.consulta, v.sql);
  if (v.ligaOperacao)
    q.ParamByName("OPERACAO").SetAsString(operacao);
  else
    q.ParamByName("SITUACAO").SetAsString(envio ? "D" : "P");
  q.Open();
  // QTDE counts the documents that are not in the expected state, so a single one refuses the
  // whole selection.
  if (q.FieldByName("QTDE").AsInteger() > 0) {
    Aviso(envio ? v.somenteEnviar : v.somenteResolver);
    ok = false;
  }
  // The kind's own check runs even if an earlier one failed, since it comes first in the condition
  // without looking at ok.
  if (v.propria && !(this->*v.propria)(selecao, operacao)) ok = false;
  // The contingency reason matters just when documents are sent; resolverDocumentos checks the
  // emission mode by itself with permiteModo.
  if (envio) {
    TFormaEmissao forma;
    (this->*tipo.formaEmissao)(forma);
    // Trimmed, so a reason made of blanks counts as missing. The rule is the kind's: mode 1 needs
    // no reason for an NF-e, while a CT-e needs one in mode 5 and an MDF-e in mode 2.
    if (v.exigeMotivo(forma.codigo) && core::Trim(forma.MotivoContingencia).empty()) {
      Aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
      ok = false;
    }
  }
  return ok;
}

// --- send -------------------------------------------------------------------------------------------

std::string TF_eDoc::versaoDoLote(const TTipoDocumento& tipo) {
  // Read only by a kind whose header carries it: the read may reach the database.
  for (int i = 0; i < tipo.envio.linhasCabecalho; ++i)
    if (tipo.envio.cabecalho[i].valor == TLinhaLote::Valor::versaoModal)
      return core::Trim(ParametrosEmpresa().versao_cte_modal);
  // Empty for a header without a versaoModal line; CabecalhoLote uses the version in no other
  // line.
  return "";
}

// Two steps: the batch is sent, then the manager is asked for the replies of that batch number.
// numeroLote must be the one written in the header, or the filter finds other documents or none.
std::string TF_eDoc::enviarLoteAoManager(const TTipoDocumento& tipo, const core::TStringList& lote,
                                         int64_t numeroLote) {
  std::string resposta = Cliente.EnviarArquivo(tipo.servico, TextoTX2(lote));
  // Raises when the manager answered with an error, so the consult below is made just for a batch
  // it accepted.
  Cliente.validaException(resposta);
  if (tipo.envio.processando) exibirLog(tipo.envio.processando, ui::clBlack);
  // The reply's fields come in the order of camposLote. The key must stay second in that list,
  // because chaveDaLinha takes the second field of the line.
  return Cliente.Get(tipo.servico, "consulta",
                     {{"Campos", tipo.envio.camposLote},
                      {"Visao", tipo.envio.visaoLote},
                      {"Filtro", "lote=" + std::to_string(numeroLote)}});
}

// General road of the send: refuse automatic numbering, let the kind check or take over, build the
// batch text, send it, then match each reply line to a selected document by its key and apply it.
// retorno ends with the last reply that was interpreted.
void TF_eDoc::enviarLote(const TTipoDocumento& tipo, db::TQuery& selecao, TRetornoManager& retorno) {
  const TTipoDocumento::Envio& e = tipo.envio;
  // Raised before CabecalhoLote takes a number and before a document is touched.
  if (Cliente.consultarNumeroAutomatico(e.numeracao) == "1") throw core::Exception(e.numeracaoAutomatica);
  // A refusal here returns without an exception, so the caller's later steps still run; the
  // function that refuses has to tell the user itself.
  if (e.podeEnviar && !(this->*e.podeEnviar)(selecao)) return;
  // True means that the kind's own routine did the whole send. On false the general batch goes on,
  // so that routine must not have sent the documents already.
  if (e.envioProprio && (this->*e.envioProprio)(selecao, retorno)) return;
  exibirLog(e.montando, ui::clBlack);
  core::TStringList lote;
  int64_t numeroLote = AbreLote(tipo, lote, versaoDoLote(tipo));
  // Stored before the documents are added, because adicionar receives just the selection and the
  // batch text, not the number.
  numeroLoteAtual_ = numeroLote;
  // Read once, so that the replies of the whole batch are interpreted with the same emission form.
  TFormaEmissao forma;
  (this->*tipo.formaEmissao)(forma);
  int adicionados = 0;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    // False leaves this document out and the loop goes on; a batch can thus be sent with fewer
    // documents than were selected.
    if (!(this->*e.adicionar)(selecao, lote)) continue;
    ++adicionados;
    exibirLog(std::string(tipo.rotulo) + " " + consulta::Texto(selecao, tipo.campoNumero) + " adicionado ao lote.",
              ui::clBlack);
  }
  // A batch that holds no document is not sent.
  if (adicionados == 0) return;
  exibirLog("Enviando Lote...aguardando retorno da SEFAZ", ui::clBlack);
  // Both ways return text of the same shape, one line per document, so the loop below does not
  // depend on which one was used. A kind with chaveDoEnvio learns the keys from the reply to the
  // send; the others ask by batch number.
  std::string consulta =
      e.chaveDoEnvio ? consultarEnvioPorChave(tipo, selecao, lote) : enviarLoteAoManager(tipo, lote, numeroLote);
  // The Locate below searches CHAVE_ACESSO in the fetched rows. Reopening makes it work on the
  // values now in the database, so a key stored while the batch was built is found.
  if (e.reabreSelecao) {
    selecao.Close();
    selecao.Open();
  }
  for (const std::string& linha : LinhasRetorno(consulta)) {
    std::string chave = e.chaveDaLinha(linha, Cliente.delimitador);
    // Skips lines without a key and documents outside the selection. Locate also moves the
    // selection to the matching row, which the next line relies on to read the id.
    if (chave.empty() || !selecao.Locate("CHAVE_ACESSO", core::Variant(chave))) continue;
    double id = selecao.FieldByName(tipo.campoId).AsFloat();
    try {
      // The fifth argument is false for a send reply; resolverDocumento passes true. aplicar then
      // works on the retorno filled here, so the two calls must stay together and in this order.
      interpretarRetornoManager(id, chave, linha, forma.descricao, false, retorno);
      (this->*e.aplicar)(retorno);
    } catch (const core::EAbort&) {
      throw;
    } catch (const std::exception& erro) {
      // With a handler, as for the CT-e and the MDF-e, the failure is recorded for this document
      // and the next line is processed. Without one it leaves the loop, and the remaining replies
      // are not applied.
      if (!e.falhaAplicacao) throw;
      (this->*e.falhaAplicacao)(id, erro);
    }
  }
}

namespace {

// An audit row of the kind's send or resolve; it never fails the operation.
void Audita(const TTipoDocumento& tipo, const std::string& acao, const std::string& numero,
            const std::string& resposta) {
  // A kind whose row names no auditoria writes no audit row; among the rows here just the MDF-e
  // names one.
  if (!tipo.envio.auditoria) return;
  try {
    // The reply is cut to its first 1800 characters; substr accepts a shorter text. A row reads,
    // for instance, "Consulta MDFE - 123 - " and then the reply.
    Registra_Log_Retorno("F_eDoc", "insert",
                         acao + " " + tipo.envio.auditoria + " - " + numero + " - " +
                             core::Trim(resposta.substr(0, 1800)));
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception&) {
  }
}

// The number of the selection's document with this key ("" when none).
std::string NumeroDaChave(const TTipoDocumento& tipo, db::TQuery& selecao, const std::string& chave) {
  // Locate moves the selection's cursor, so this must not be called inside a loop that steps
  // through the same selection.
  if (!selecao.Locate("CHAVE_ACESSO", core::Variant(chave))) return "";
  return consulta::Texto(selecao, tipo.campoNumero);
}

}  // namespace

// Sends the batch, takes the keys out of the reply and consults them one by one, joining the
// answers into a text that enviarLote reads like a batch consult. The selection's cursor is moved
// on the way, which is harmless because enviarLote positions it again for each line.
std::string TF_eDoc::consultarEnvioPorChave(const TTipoDocumento& tipo, db::TQuery& selecao,
                                            const core::TStringList& lote) {
  std::string resposta = Cliente.EnviarArquivo(tipo.servico, TextoTX2(lote));
  // The reply belongs to the whole batch, but an audit row has room for one number: it gets that
  // of the last selected document.
  selecao.Last();
  // Written before the reply is validated, so that an answer which raises an error is recorded as
  // well.
  Audita(tipo, "Retorno", consulta::Texto(selecao, tipo.campoNumero), resposta);
  Cliente.validaException(resposta);
  if (tipo.envio.processando) exibirLog(tipo.envio.processando, ui::clBlack);
  std::string consultas;
  for (const std::string& linha : LinhasRetorno(resposta)) {
    const std::string chave = tipo.envio.chaveDoEnvio(linha, Cliente.delimitador);
    // A line that carries no key cannot be consulted and is passed over without ending the batch.
    if (chave.empty()) continue;
    std::string uma = Cliente.Get(tipo.servico, "consulta", {{"Campos", tipo.envio.camposLote}, {"Filtro", "chave=" + chave}});
    // Each row names the manifest of its own key.
    Audita(tipo, "Consulta", NumeroDaChave(tipo, selecao, chave), uma);
    // Separates the answers so that LinhasRetorno can split them again; without it the last field
    // of one document would run into the first field of the next.
    if (!consultas.empty()) consultas += "\r\n";
    consultas += uma;
  }
  return consultas;
}

// --- consult and resolve ----------------------------------------------------------------------------

void TF_eDoc::consultarDocumento(const TTipoDocumento& tipo, const std::string& chave, double id,
                                 TRetornoManager& retorno) {
  // Has to come before the Get, since the client's parameters are set here for the request that
  // follows; among these rows it applies to the MDF-e.
  if (tipo.consulta.semCnpj) setarParametrosEDoc(core::Variant::Null());
  // The limit of 1 keeps the answer to a single document, as the conversion below takes the reply
  // as one document's.
  std::string resposta = Cliente.Get(
      tipo.servico, "consulta", {{"limite", "1"}, {"Campos", tipo.consulta.campos}, {"Filtro", "chave=" + chave}});
  // Replaces the whole of retorno, so nothing from an earlier document remains in it.
  retorno = converterSituacaoManager(resposta, id);
}

// Consults first and posts a resolve just for a pending state. A document that is no longer
// pending goes straight to aplicar with the consulted data. Failures are logged here and not
// raised, except aborts, and retorno changes just when the reply was applied.
void TF_eDoc::resolverDocumento(const TTipoDocumento& tipo, double id, const std::string& chave,
                                TRetornoManager& retorno, const std::string& numero) {
  const TTipoDocumento::Resolve& rs = tipo.resolve;
  const std::string rotulo = tipo.rotulo;
  const std::string permanece = "A " + rotulo + " permanece em Processamento. Utilize o Resolve novamente.";
  try {
    exibirLog("Consultando " + rotulo + " ...", ui::clBlack);
    TRetornoManager r;
    consultarDocumento(tipo, chave, id, r);
    // A linear search over the kind's states; std::find returning the end means that the manager
    // already has a final state for the document.
    const bool pendente =
        std::find(rs.pendentes, rs.pendentes + rs.quantosPendentes, r.situacao) != rs.pendentes + rs.quantosPendentes;
    if (pendente) {
      exibirLog("Setando parâmetros ...", ui::clBlack);
      exibirLog("Resolvendo " + rotulo + "...", ui::clBlack);
      std::string resposta, falha;
      // falhou and falha are kept apart because a paralysed service fails without a text: falha
      // then stays empty.
      bool falhou = false;
      try {
        resposta = Cliente.Post(tipo.servico, "resolve", {{"chaveNota", chave}});
        Audita(tipo, "Resolve", numero, resposta);
        // The paralysis check logs its own line; the resolve stops there.
        falhou = rs.verificaParalisacao && verificarServicoParalisado(resposta);
        // Skipped after a paralysis, which has already been logged. The CT-e, the kind that checks
        // it, then takes the failure path below and is discarded and put back in digitação.
        if (!falhou) Cliente.validaException(resposta);
      } catch (const core::EAbort&) {
        throw;
      } catch (const net::ENetError& erro) {
        // No answer: the authority may have authorised it; nothing is reset.
        exibirLog("Sem resposta do Manager eDoc: " + std::string(erro.what()) + "\r" + permanece, ui::clRed);
        // Leaves before retorno is set and without touching the document's state, so the user can
        // run the resolve again.
        return;
      } catch (const EErroManager& erro) {
        // An error that the manager itself reported is handled below for each kind. This handler
        // must stay above the one for std::exception, which would otherwise decide by
        // descartaAoFalhar first.
        falhou = true;
        falha = erro.what();
      } catch (const std::exception& erro) {
        // For a kind that does not discard, an unexpected error goes to the outer handler, which
        // logs it and leaves the document as it was.
        if (!rs.descartaAoFalhar) throw;
        falhou = true;
        falha = erro.what();
      }
      if (falhou) {
        // The manager names the cause by an exception class inside its text. naoMantida means that
        // it holds no such document; the second class name is optional and is tested for null
        // before the search.
        const bool naoMantida = falha.find(rs.naoEncontrada) != std::string::npos ||
                                (rs.naoEncontradaOutra && falha.find(rs.naoEncontradaOutra) != std::string::npos);
        if (rs.descartaAoFalhar) {
          // There is something to discard just when the manager holds the document; going back to
          // digitação happens in both cases. The discard comes first, so if it raises, the
          // document is not released for a new send.
          if (!naoMantida) (this->*rs.descartar)(chave);
          (this->*rs.emDigitacao)(id);
          // Empty after a paralysis, where a second and blank line would add nothing.
          if (!falha.empty()) exibirLog(falha, ui::clRed);
        } else if (naoMantida) {
          // Nothing to discard: the manager does not hold it.
          (this->*rs.emDigitacao)(id);
          exibirLog(falha, ui::clRed);
        } else {
          // The manager holds the document and refused the resolve, so its state is kept and the
          // text tells the user to try again.
          exibirLog(falha + "\r" + permanece, ui::clRed);
        }
        return;
      }
      // Overwrites what the first consult put in r with the answer to the resolve; the emission
      // form is left empty and the flag tells that this is a resolve.
      interpretarRetornoManager(id, chave, resposta, "", true, r);
    } else if (rs.resolvidoSemMotivo && r.descricaoRetorno.empty()) {
      // Reached when the document was not pending and the consult brought no reason: the kind's
      // own text then tells the user what to do next.
      r.descricaoRetorno = rs.resolvidoSemMotivo;
    }
    exibirLog("Processando retorno...", ui::clBlack);
    (this->*rs.aplicar)(r);
    // Copied after aplicar has succeeded, so a caller does not see a reply that could not be
    // applied.
    retorno = r;
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Logged and not raised, so that resolverDocumentos goes on with the next selected document.
    exibirLog(e.what(), ui::clRed);
  }
}

// --- the send and resolve of the selection -----------------------------------------------------

const TTipoDocumento& TF_eDoc::tipoDaAba(const char* passoMDFe, const char* passoNFSe) {
  (void)passoMDFe;
  // The first visible page in this order decides, and NF-e is the default. A null passoNFSe means
  // that the caller's action has no NFS-e version: with that page open the result is then
  // kTipoNFe.
  if (abaMDFeVisivel()) return kTipoMDFe;
  if (abaCTeVisivel()) return kTipoCTe;
  if (passoNFSe && abaNFSeVisivel()) return kTipoNFSe;
  return kTipoNFe;
}

void TF_eDoc::passoDoTipo(void (TF_eDoc::*passo)(db::TQuery&), db::TQuery& selecao) {
  // The steps are optional in the tables; a null one is simply passed over.
  if (passo) (this->*passo)(selecao);
}

void TF_eDoc::remarcarSelecao(const TTipoDocumento& tipo, db::TQuery& selecao) {
  try {
    // The list shown on the current page, not the selection query. It can be missing, and then
    // there is nothing to mark.
    db::TQuery* lista = documentoCorrente();
    if (!lista) return;
    // Reopening brings the new states from the database but drops the marks, so they are set again
    // from the selection. A document that no longer appears in the list is passed over.
    lista->Close();
    lista->Open();
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
      if (!lista->Locate(tipo.campoId, selecao.FieldByName(tipo.campoId).Value())) continue;
      lista->Edit();
      lista->FieldByName("SEL").SetAsInteger(1);
      lista->Post();
      // With the NF-e page open, one cancelled document among those marked is enough to show the
      // group.
      if (tipo.canceladaMostraGrupo && abaNFeVisivel() && lista->FieldByName("SITUACAO").AsString() == "C")
        GroupCancelamento->SetVisible(true);
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Runs while another failure is being handled: raising here would replace the error that
    // falhaDoTipo and cancelarDocumentos still have to show.
    exibirLog(e.what(), ui::clBlack);
  }
}

// The marks are restored first and the message is logged last, so that the error remains the final
// line of the log.
void TF_eDoc::falhaDoTipo(const TTipoDocumento& tipo, db::TQuery& selecao, const std::exception& e) {
  remarcarSelecao(tipo, selecao);
  if (tipo.passos.falhaAposLinhaEmBranco)
    exibirErroLog(e.what());
  else
    exibirLog(e.what(), ui::clRed);
}

void TF_eDoc::statusDoTipo(const TTipoDocumento& tipo, db::TQuery& selecao) {
  // The emptiness test is here because the status routine takes no selection, so it has no means
  // to receive that fact as an argument.
  if (tipo.passos.status && !selecao.IsEmpty()) (this->*tipo.passos.status)();
}

// Order of a send: selection check, status, log cleared, step before the batch, the batch, step
// after it, blank line, final step. A failure in one of them skips the rest and goes to
// falhaDoTipo.
void TF_eDoc::enviarDocumentos(const TTipoDocumento& tipo, db::TQuery& selecao) {
  const TTipoDocumento::Passos& p = tipo.passos;
  // Outside the try: an error in the check itself goes to the caller and not to the progress log.
  if (!verificaSelecao(tipo, selecao, "E")) return;
  try {
    statusDoTipo(tipo, selecao);
    RichProgresso->Clear();
    passoDoTipo(p.antesDoLote, selecao);
    TRetornoManager retorno;
    // Returns normally also when the kind refused the send or the batch was empty, so the steps
    // below must cope with nothing having been sent.
    enviarLote(tipo, selecao, retorno);
    passoDoTipo(p.aposLote, selecao);
    exibirLog("", ui::clBlack);
    passoDoTipo(p.aposEnvio, selecao);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    falhaDoTipo(tipo, selecao, e);
  }
}

// Works through the selection one document at a time, unless the kind resolves it as a whole
// through rs.lote. resolverDocumento logs its own failures, so one document does not stop the
// others.
void TF_eDoc::resolverDocumentos(const TTipoDocumento& tipo, db::TQuery& selecao) {
  const TTipoDocumento::Resolve& rs = tipo.resolve;
  RichProgresso->Clear();
  TFormaEmissao forma;
  (this->*tipo.formaEmissao)(forma);
  // Tested before the selection, so the user gets this warning alone. The NF-e accepts modes 1 and
  // 3, the CT-e and the MDF-e just 1, and the NFS-e any mode.
  if (!rs.permiteModo(forma.codigo)) {
    Aviso("Atenção! Somente é possível utilizar o Resolve no modo Normal!");
    return;
  }
  if (!verificaSelecao(tipo, selecao, "R")) return;
  try {
    statusDoTipo(tipo, selecao);
    if (rs.lote) {
      (this->*rs.lote)(selecao);
      exibirLog("", ui::clBlack);
    }
    // The condition on rs.lote disables the loop when the selection was already resolved together;
    // without it each document would be handled twice.
    for (selecao.First(); !rs.lote && !selecao.Eof(); selecao.Next()) {
      double id = selecao.FieldByName(tipo.campoId).AsFloat();
      std::string chave = selecao.FieldByName("CHAVE_ACESSO").AsString();
      // A document without a key cannot be consulted by key, so a kind with semChave resolves it
      // by its id. The other kinds take the ordinary road.
      if (chave.empty() && rs.semChave) {
        (this->*rs.semChave)(id);
      } else {
        TRetornoManager retorno;
        resolverDocumento(tipo, id, chave, retorno, consulta::Texto(selecao, tipo.campoNumero));
      }
      exibirLog("", ui::clBlack);
    }
    // Runs once, after the whole selection, also when single documents failed and were logged.
    passoDoTipo(tipo.passos.aposResolve, selecao);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    falhaDoTipo(tipo, selecao, e);
  }
}

// --- cancellation -------------------------------------------------------------------------------

bool TF_eDoc::cancelarDocumentos(const TTipoDocumento& tipo) {
  // The result of verificaSelecao is not looked at in the next statement, so a kind's check has to
  // stop the cancellation by raising, as with an abort.
  db::TQuery& selecao = (this->*tipo.selecionar)();
  (this->*tipo.cancelamento.verificaSelecao)(selecao);
  if (ui::MessageDlg(tipo.cancelamento.pergunta, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    return false;
  if (tipo.cancelamento.reabreParametrosVendas) abrirParametrosVendas();
  auto dialogo = ui::CreateOwned<TF_eDocCancelamento>(this);
  // gerencia receives just the selection; the dialog is made available through this global, which
  // must be set before that call.
  F_eDocCancelamento = dialogo.get();
  RichProgresso->Clear();
  // This data outlives a single cancellation, so the justification and the flag are cleared;
  // otherwise a reason typed earlier would still be there for the next documents.
  TDadosCancelamento& dados = DadosCancelamento();
  dados.justificativa.clear();
  dados.cancelamento_nota = false;
  habilitarBotoes(false, false);
  try {
    (this->*tipo.cancelamento.gerencia)(selecao);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The error is shown in the log and goes no further: the final step still runs and the
    // function still returns true. An abort, in contrast, leaves before that step.
    remarcarSelecao(tipo, selecao);
    exibirErroLog(e.what());
  }
  if (tipo.cancelamento.depois) (this->*tipo.cancelamento.depois)();
  // True means that the user confirmed, not that the documents were cancelled; false means that
  // the question was answered with anything but yes.
  return true;
}

// --- e-mail and XML ---------------------------------------------------------------------------------

void TF_eDoc::verificaAutorizadasOuCanceladas(const TTipoDocumento& tipo, db::TDataSet& selecao,
                                              const char* recusaAntes, const char* recusaDepois) {
  // The refused numbers are collected first, so that one message can name them together, such as
  // "12,15".
  std::string recusadas;
  int linhas = 0;
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    ++linhas;
    std::string s = consulta::Texto(selecao, tipo.campoSituacao);
    // Just the first letter counts: 'A' or 'C' passes, and an empty state is refused. The test for
    // empty must come first, because s[0] is read after it.
    if (s.empty() || (s[0] != 'A' && s[0] != 'C')) {
      if (!recusadas.empty()) recusadas += ",";
      recusadas += consulta::Texto(selecao, tipo.campoNumero);
    }
  }
  if (!recusadas.empty()) {
    Aviso(recusaAntes + recusadas + recusaDepois);
    // Aborts instead of returning a result, so callers need no test of their own: what follows
    // this check runs just when the whole selection is acceptable.
    core::Abort();
  }
  // The loop found no row at all. This is separate from the refusal above, as an empty selection
  // leaves recusadas empty too.
  if (linhas == 0) {
    Aviso(tipo.nenhumMarcado);
    core::Abort();
  }
}

// Does not return: after the message box it raises again, so the export of the remaining documents
// stops at the first failure. The buttons are enabled before the throw, since nothing below it
// runs.
void TF_eDoc::falhaExportacaoXML(const std::exception& e) {
  const std::string texto = "Problemas ao exportar XML!\r" + std::string(e.what());
  ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
  habilitarBotoes(true, true);
  throw core::Exception(texto);
}

void TF_eDoc::exportarXMLDocumento(const TTipoDocumento& tipo, const std::string& chave, const std::string& pasta) {
  exibirLog("Recuperando XML", ui::clBlack);
  try {
    CamposManager campos;
    // Where the row does not ask for them, group and CNPJ are not sent as fields of this request.
    if (tipo.xml.grupoECnpj) {
      campos.emplace_back("Grupo", core::VarToStr(Cliente.Parametros.edoc_grupo));
      campos.emplace_back("CNPJ", Cliente.Parametros.cnpj);
    }
    // The field's name comes from the row because the CT-e spells it in lower case and the others
    // do not.
    campos.emplace_back(tipo.xml.campoChave, chave);
    std::string resposta = Cliente.Get(tipo.servico, "xml", campos);
    // Must precede the writing of the file, or an error text from the manager would be saved under
    // the document's key as if it were its XML.
    Cliente.validaException(resposta);
    GravaTexto(ArquivoNaPasta(pasta, chave + ".xml"), resposta);
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    falhaExportacaoXML(e);
  }
}

void TF_eDoc::exportarXMLSelecao(const TTipoDocumento& tipo, db::TQuery& selecao, const std::string& pasta) {
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    const std::string chave = selecao.FieldByName("CHAVE_ACESSO").AsString();
    // The kind's own export is tried first and returns true when it has dealt with the document;
    // on false the general export follows. The NF-e and NFS-e rows share the same routine.
    if (tipo.xml.exportacaoPropria &&
        (this->*tipo.xml.exportacaoPropria)(chave, pasta, selecao.FieldByName(tipo.campoId).AsFloat()))
      continue;
    exportarXMLDocumento(tipo, chave, pasta);
  }
}

// Nothing is sent unless the whole selection is authorised or cancelled: the check aborts
// otherwise, before the question to the user.
void TF_eDoc::reenviarEmails(const TTipoDocumento& tipo) {
  db::TQuery& selecao = (this->*tipo.selecionar)();
  verificaAutorizadasOuCanceladas(tipo, selecao, tipo.email.recusaAntes, tipo.email.recusaDepois);
  if (ui::MessageDlg(tipo.email.pergunta, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  RichProgresso->Clear();
  habilitarBotoes(false, false);
  for (selecao.First(); !selecao.Eof(); selecao.Next()) {
    std::string nome;
    double entidade = 0;
    // nome and entidade are declared inside the loop and filled by the kind, so one document's
    // recipient cannot pass to the next.
    tipo.email.destinatario(selecao, nome, entidade);
    enviarEmailDocumento(tipo, selecao.FieldByName("CHAVE_ACESSO").AsString(), nome,
                         selecao.FieldByName(tipo.campoNumero).AsString(), entidade,
                         selecao.FieldByName(tipo.campoId).AsFloat());
  }
  // Runs after the loop even if some messages failed, because enviarEmailDocumento logs its errors
  // and returns.
  passoDoTipo(tipo.email.depois, selecao);
}

// Finds the addresses, by the recipient's entity or by the kind's own query on the document, and
// posts one request per address. An error ends this document's remaining addresses but not the
// caller's loop.
void TF_eDoc::enviarEmailDocumento(const TTipoDocumento& tipo, const std::string& chave, const std::string& nome,
                                   const std::string& numero, double id_entidade, double id) {
  const TTipoDocumento::Email& m = tipo.email;
  try {
    exibirLog("Configurando envio de email...", ui::clBlack);
    exibirLog("Carregando parâmetros...", ui::clBlack);
    db::TQuery proprios;
    // A reference, so the code below is the same for both queries. The shared Q_email may still be
    // open from the previous document and is closed before its parameter changes.
    db::TQuery& enderecos = m.sqlEnderecos ? proprios : Q_email;
    enderecos.Close();
    if (m.sqlEnderecos) {
      consulta::Prepara(proprios, m.consultaEnderecos, m.sqlEnderecos);
      proprios.ParamByName(tipo.campoId).SetAsFloat(id);
    } else {
      Q_email.ParamByName("ID_ENTIDADE").SetAsFloat(id_entidade);
    }
    enderecos.Open();
    // Closes the query on leaving the block, also when a post raises. It is declared after
    // proprios and so is destroyed before it, while the reference is still valid.
    core::ScopeGuard fecha([&enderecos] { enderecos.Close(); });
    // Just a notice: with no address the loop below does not run, and the caller goes on to the
    // next document.
    if (enderecos.IsEmpty() && tipo.email.semCadastro)
      exibirLog(tipo.email.semCadastro + nome + tipo.email.rotuloSemCadastro + numero, ui::clRed);
    for (; !enderecos.Eof(); enderecos.Next()) {
      const std::string endereco = enderecos.FieldByName("EMAIL").AsString();
      // Named fields: an address or text cannot add a field of its own.
      CamposManager campos = {{m.campoEndereco ? m.campoEndereco : "EmailDestinatario", endereco}};
      if (m.camposDocumento)
        (this->*m.camposDocumento)(id, campos);
      else
        campos.emplace_back("ChaveNota", chave);
      // The number is appended to the subject unless the kind says otherwise, and to the text just
      // when asked. NF-e 123 gives the subject "NOTA FISCAL ELETRÔNICA : 123" and leaves the text
      // unchanged.
      campos.insert(campos.end(), {{"EmailCCo", ""},
                                   {"EmailCC", ""},
                                   {"Assunto", m.assuntoSemNumero ? std::string(m.assunto) : m.assunto + numero},
                                   {"Texto", m.textoComNumero ? m.texto + numero : std::string(m.texto)}});
      if (!m.semAnexoPDF) campos.emplace_back("AnexaPDF", "1");
      exibirLog("Enviando email...", ui::clBlack);
      std::string resposta = Cliente.Post(tipo.servico, "email", campos);
      exibirLog("Recuperando retorno...", ui::clBlack);
      // Raises on an error answer, so the green line below is written just for a message that the
      // manager accepted.
      Cliente.validaException(resposta);
      if (tipo.email.retiraOK) {
        // Removes the first "OK," from the reply, so that "OK,mensagem" is logged as "mensagem". A
        // reply without it stays as it is; the test against npos is needed because erase would
        // raise on that position.
        size_t ok = resposta.find("OK,");
        if (ok != std::string::npos) resposta.erase(ok, 3);
      }
      exibirLog(resposta + tipo.email.rotuloEnviado + numero + " ! Destinatário :" +
                    (m.enviadoNomeiaEndereco ? endereco : nome),
                ui::clGreen);
    }
  } catch (const core::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // reenviarEmails has disabled the buttons, and a failure enables them here. The error is not
    // raised again, so the next document still gets its messages.
    habilitarBotoes(true, true);
    exibirLog(e.what(), ui::clRed);
  }
}

// --- the point of sale's kinds ---------------------------------------------------------
// Only what the point-of-sale road reads; the manager's pages never show them.
// The authorised coupon's write (key, protocol and date) belongs to the
// coupon's send, which writes it itself.

namespace {

// Builds the coupon's state blocks from one text, with the state letter as the sole difference.
// The letter is pasted into the SQL, so the argument must remain a constant of the code.
TTipoDocumento::Situacoes SituacoesCupom() {
  auto bloco = [](const char* situacao) {
    return std::string("BEGIN\n"
                       "  UPDATE KORVA_PDV.CUPOM\n"
                       "     SET SITUACAO = '") +
           situacao +
           "'\n"
           "   WHERE ID_CUPOM = :ID_CUPOM;\n"
           "  COMMIT;\n"
           "END;";
  };
  // Static because the table keeps bare pointers from c_str(): as ordinary locals these strings
  // would be gone when the function returns. Both point-of-sale rows share them.
  static const std::string processamento = bloco("P"), digitacao = bloco("D"), denegada = bloco("G");
  // The authorised entry has an error text but no SQL, so GravaSituacao cannot be used with it.
  return {.processamento = {.sql = processamento.c_str(),
                            .erro = "Problemas ao setar a situação da NFCe para Em Processamento!\r"},
          .digitacao = {.sql = digitacao.c_str(), .erro = "Problemas ao setar a situação da NFCe para Digitação\r"},
          .autorizada = {.sql = nullptr, .erro = "Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: "},
          .denegada = {.sql = denegada.c_str(), .erro = "Problemas ao setar a situação da NFCe para Denegada!\r"}};
}

// The same fields in the same order as the NF-e's camposLote. Replies are read by position, so a
// field added in the middle would shift the ones after it.
constexpr const char* kCamposConsultaPDV =
    "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
    "xmldestinatario";

}  // namespace

// The rows name only what the point-of-sale road reads; the other members
// stay empty.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const TTipoDocumento kTipoNFCe = {
    .servico = "nfce",
    .rotulo = "NFCe",
    .campoId = "ID_CUPOM",
    .consultaSituacao = "Q_SituacaoNFCe",
    .selecionar = nullptr,
    .canceladaMostraGrupo = false,
    .formaEmissao = nullptr,
    .verificacao = {},
    .envio = {.numeracao = "NFCE",
              .numeracaoAutomatica = "Atenção! Operação não permitida!\r    O ducumento NFC-e está com numeração\r "
                                     "     automática ativa no ManagerEdoc."},
    .consulta = {.campos = kCamposConsultaPDV},
    .situacoes = SituacoesCupom(),
    .resolve = {},
    .passos = {},
    .cancelamento = {},
    .nenhumMarcado = nullptr,
    .xml = {},
    .email = {},
    .visao = "TspdNFCe",
    .banco = "DBXConnection",
    .sqlNumeroLote = "SELECT KORVA_PDV.SQ_NUMERO_LOTE_NFCE.NEXTVAL\n  FROM DUAL ",
};

// Also a coupon: the same key, state blocks and consult fields as kTipoNFCe, so state errors here
// name the NFCe. It differs in the service, the label, the numbering it checks, the view and the
// query for the batch number.
const TTipoDocumento kTipoNFePDV = {
    .servico = "nfe",
    .rotulo = "NFe",
    .campoId = "ID_CUPOM",
    .consultaSituacao = "Q_SituacaoNFCe",
    .selecionar = nullptr,
    .canceladaMostraGrupo = false,
    .formaEmissao = nullptr,
    .verificacao = {},
    .envio = {.numeracao = "NFE",
              .numeracaoAutomatica = "Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r "
                                     "     automática ativa no ManagerEdoc."},
    .consulta = {.campos = kCamposConsultaPDV},
    .situacoes = SituacoesCupom(),
    .resolve = {},
    .passos = {},
    .cancelamento = {},
    .nenhumMarcado = nullptr,
    .xml = {},
    .email = {},
    .visao = "TspdNFe",
    .banco = "DBXConnection",
    // The host's object is read as a value, without NEXTVAL.
    .sqlNumeroLote = "SELECT KORVA_PDV.SQ_NUMERO_LOTE_NFE\n  FROM DUAL ",
};
#pragma GCC diagnostic pop

// Any value other than teNFCE selects the NF-e row. The reference is to a constant with static
// lifetime, so callers may keep it.
const TTipoDocumento& tipoEnvioPDV(TTipoEnvioNFCe tipoEnvio) { return tipoEnvio == teNFCE ? kTipoNFCe : kTipoNFePDV; }

}  // namespace nf::edoc
