// The statements of the CT-e's cargo-insurance registration.
#include "edoc/eDocAverbacaoSql.h"

namespace nf::edoc::sqlaverbacao {

// Holds the Oracle statements that gravarRetornoAverbacao, carregarDadosAverbacao and
// selecionarCTeAverbacaoPendente run. The situacao_averbacao column ties them together: the
// updates set it to A, C or P, and the two selecting queries read it to decide what may still be
// sent. Here the NVL matters, since a null state compared with 'C' is unknown in SQL and would
// drop rows never registered. The caller reads one row, so the ORDER BY makes the lowest
// id_cte_seguro supply the account.
const char* const Q_DadosAverbacao =
    "SELECT cte.arquivo_cte, cte.xml_cancelamento, seg.utiliza_web_service, seg.codigo_atm,\n"
    "       seg.usuario_web_service, seg.senha_web_service\n"
    "  FROM korva_fis.cte cte, korva_fis.cte_seguro cte_s, korva_fis.seguradora seg\n"
    " WHERE cte.id_cte = :id_cte\n"
    "   AND cte_s.id_cte = cte.id_cte\n"
    "   AND seg.id_seguradora = cte_s.id_seguradora\n"
    "   AND cte.tipo_cte = 0\n"
    "   AND cte_s.responsavel_seguro = 4\n"
    "   AND NVL(cte_s.situacao_averbacao, 'P') <> 'C'\n"
    " ORDER BY cte_s.id_cte_seguro";

// A refused cancellation sets P but leaves xml_retorno_averbacao filled, and that pair marks a row
// for retry. MIN picks one such row, whose insurer sets the day limit. TRUNC makes it count
// calendar days: with a limit of 5, a CT-e issued on day 1 is retried through day 6 and dropped on
// day 7. A null limit never matches.
const char* const Q_CtePendenteAverbacaoSeguro =
    "SELECT c.id_cte\n"
    "  FROM korva_fis.cte c\n"
    " WHERE c.situacao = 'C'\n"
    "   AND EXISTS (SELECT 1\n"
    "                 FROM korva_fis.cte_seguro s, korva_fis.seguradora g\n"
    "                WHERE s.id_cte_seguro = (SELECT MIN(s2.id_cte_seguro)\n"
    "                                           FROM korva_fis.cte_seguro s2, korva_fis.seguradora g2\n"
    "                                          WHERE s2.id_cte = c.id_cte\n"
    "                                            AND g2.id_seguradora = s2.id_seguradora\n"
    "                                            AND s2.responsavel_seguro = 4\n"
    "                                            AND s2.situacao_averbacao = 'P'\n"
    "                                            AND s2.xml_retorno_averbacao IS NOT NULL\n"
    "                                            AND g2.bo_enviar_averbacao_pendente = 1)\n"
    "                  AND g.id_seguradora = s.id_seguradora\n"
    "                  AND ABS(TRUNC(SYSDATE) - TRUNC(c.data_emissao)) <= g.numero_dia_envio)\n"
    " ORDER BY c.id_cte";

// Rows without a number are skipped, and the caller takes the value of the lowest id_cte_seguro.
const char* const Q_NumeroAverbacaoAtual =
    "SELECT numero_averbacao\n"
    "  FROM korva_fis.cte_seguro\n"
    " WHERE id_cte = :id_cte\n"
    "   AND numero_averbacao IS NOT NULL\n"
    " ORDER BY id_cte_seguro";

// The cancellation's reply has its own column, so the registration's reply survives. The number,
// however, is replaced by the cancellation's protocol.
const char* const UPD_SeguroCancelado =
    "UPDATE korva_fis.cte_seguro\n"
    "   SET xml_retorno_cancelamento = :xml_retorno,\n"
    "       numero_averbacao = :numero,\n"
    "       usuario_cancelamento = USER,\n"
    "       data_cancelamento = TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'),\n"
    "       situacao_averbacao = 'C'\n"
    " WHERE id_cte = :id_cte";

// Filling xml_retorno_averbacao also prepares a later retry, because the pending query demands it.
// All insurance rows of the CT-e are updated.
const char* const UPD_SeguroAverbado =
    "UPDATE korva_fis.cte_seguro\n"
    "   SET origem_averbacao = 'A',\n"
    "       xml_retorno_averbacao = :xml_retorno,\n"
    "       numero_averbacao = :numero,\n"
    "       usuario_averbacao = USER,\n"
    "       data_averbacao = TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS'),\n"
    "       situacao_averbacao = 'A'\n"
    " WHERE id_cte = :id_cte";

// The number is left in place, so a later cancellation attempt can still find the MDF-e's row by
// it.
const char* const UPD_SeguroPendente =
    "UPDATE korva_fis.cte_seguro\n"
    "   SET situacao_averbacao = 'P'\n"
    " WHERE id_cte = :id_cte";

// The insurer condition keeps the number off trip order rows of insurers that the CT-e itself does
// not have.
const char* const UPD_ViagemPedidoSeguro =
    "UPDATE korva_fis.cte_viagem_pedido_seguro vps\n"
    "   SET vps.numero_averbacao = :numero\n"
    " WHERE vps.id_cte_viagem_pedido IN (SELECT vp.id_cte_viagem_pedido\n"
    "                                      FROM korva_fis.cte_viagem_pedido vp\n"
    "                                     WHERE vp.id_cte = :id_cte)\n"
    "   AND vps.id_seguradora IN (SELECT s.id_seguradora\n"
    "                               FROM korva_fis.cte_seguro s\n"
    "                              WHERE s.id_cte = :id_cte)";

const char* const Q_MDFeAverbacaoCTe =
    "SELECT msa.id_mdfe_seguro_averbacao\n"
    "  FROM korva_fis.mdfe_documento md, korva_fis.mdfe_seguro ms, korva_fis.mdfe_seguro_averbacao msa\n"
    " WHERE md.id_cte = :id_cte\n"
    "   AND ms.id_mdfe = md.id_mdfe\n"
    "   AND msa.id_mdfe_seguro = ms.id_mdfe_seguro\n"
    "   AND msa.numero_averbacao IN (:numero, :numero_anterior)\n"
    " ORDER BY msa.id_mdfe_seguro_averbacao";

// Deletes by the row's own id, so the MDF-e's registrations for other CT-es stay.
const char* const DEL_MDFeAverbacao =
    "DELETE FROM korva_fis.mdfe_seguro_averbacao\n"
    " WHERE id_mdfe_seguro_averbacao = :id_mdfe_seguro_averbacao";

// The NOT EXISTS looks at the whole MDF-e, not just the candidate row. If an MDF-e has insurance
// rows 10 and 11, the number goes to 10, and a second run finds neither, since the MDF-e now holds
// it.
const char* const Q_MDFeSeguroSemAverbacao =
    "SELECT ms.id_mdfe_seguro\n"
    "  FROM korva_fis.mdfe_documento md, korva_fis.mdfe_seguro ms\n"
    " WHERE md.id_cte = :id_cte\n"
    "   AND ms.id_mdfe = md.id_mdfe\n"
    "   AND NOT EXISTS (SELECT 1\n"
    "                     FROM korva_fis.mdfe_seguro ms2, korva_fis.mdfe_seguro_averbacao msa\n"
    "                    WHERE ms2.id_mdfe = ms.id_mdfe\n"
    "                      AND msa.id_mdfe_seguro = ms2.id_mdfe_seguro\n"
    "                      AND msa.numero_averbacao = :numero)\n"
    " ORDER BY ms.id_mdfe_seguro";

const char* const INS_MDFeAverbacao =
    "INSERT INTO korva_fis.mdfe_seguro_averbacao (id_mdfe_seguro_averbacao, id_mdfe_seguro, numero_averbacao)\n"
    "VALUES (korva_fis.sq_mdfe_seguro_averbacao.NEXTVAL, :id_mdfe_seguro, :numero)";

}  // namespace nf::edoc::sqlaverbacao
