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
  std::vector<QVariant> Valores() const
  {
    std::vector<QVariant> v;
    AcrescentaValores(v);
    return v;
  }
  // The same values appended to v.
  void AcrescentaValores(std::vector<QVariant>& v) const
  {
    v.reserve(v.size() + 6);
    v.emplace_back(iEmpresa);
    v.emplace_back(iRevenda);
    v.emplace_back(iNumero);
    v.emplace_back(sSerie);
    v.emplace_back(sTransacao);
    v.emplace_back(iContador);
  }
};

inline const QString sCondicaoChaveNota = QStringLiteral(
    " where EMPRESA = ? and REVENDA = ? and NUMERO_NOTA_FISCAL = ? and SERIE_NOTA_FISCAL = ? and TIPO_TRANSACAO = ?"
    " and CONTADOR = ?");

// The key's values followed by others, for a statement whose markers come in that order.
inline std::vector<QVariant> ValoresComChave(std::vector<QVariant> vAntes, const TChaveNota& Chave,
                                             std::initializer_list<QVariant> lDepois = {})
{
  vAntes.reserve(vAntes.size() + 6 + lDepois.size());
  Chave.AcrescentaValores(vAntes);
  vAntes.insert(vAntes.end(), lDepois);
  return vAntes;
}
