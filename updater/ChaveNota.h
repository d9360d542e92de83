#pragma once
// The key of an invoice (FAT_MOVIMENTO_CAPA and its item tables) as the update runs bind it.

#include <QString>
#include <QVariant>

#include <vector>

struct TChaveNota
{
  int iEmpresa = 0;
  int iRevenda = 0;
  int iNumero = 0;
  QString sSerie;
  QString sTransacao;
  int iContador = 0;

  // The values of sCondicaoChaveNota, in its order.
  std::vector<QVariant> Valores() const { return {iEmpresa, iRevenda, iNumero, sSerie, sTransacao, iContador}; }
};

inline const QString sCondicaoChaveNota = QStringLiteral(
    " where EMPRESA = ? and REVENDA = ? and NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ?"
    " and CONTADOR = ?");

// The key's values followed by others, for a statement whose markers come in that order.
inline std::vector<QVariant> ValoresComChave(std::vector<QVariant> vAntes, const TChaveNota& Chave,
                                             std::initializer_list<QVariant> lDepois = {})
{
  for (QVariant& v : Chave.Valores())
    vAntes.push_back(std::move(v));
  vAntes.insert(vAntes.end(), lDepois);
  return vAntes;
}
