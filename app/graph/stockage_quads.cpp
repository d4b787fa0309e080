/*
 * Stores and reads quads as rows of `rdf_quads` through prepared statements on one connection.
 * Writes go through EcrivainQuads, which binds, runs and resets the statements it keeps.
 * LecteurObjets and SelectionQuads can be given a MemoireSujets: they ask it first whether a
 * subject or prefix is known, and pick statements from the table when it is not. SelectionQuads
 * gathers rows in whatever order they arrive, drops repeated ids and sorts by id once, in
 * `resultat`. The connection and the memory are held by reference and pointer, so both must
 * outlive these objects.
 */
#include "app/graph/stockage_quads.hpp"

#include <algorithm>

namespace merovak::graph {

namespace {
// The order matters: `quadDeLigne` reads columns 1 to 7 by position and the callers that need the
// id read column 0.
constexpr std::string_view kColonnes = "id, subject, predicate, object, objectTerm, datatype, lang, graph";

// Expects a row selected with `kColonnes`. An `objectTerm` other than "iri" is read as a literal.
Quad quadDeLigne(db::Statement& st) {
  return Quad{
      st.text(1),    st.text(2),    st.text(3), st.text(4) == "iri" ? TermeObjet::iri : TermeObjet::literal,
      st.textOpt(5), st.textOpt(6), st.text(7)};
}

}  // namespace

std::string bornePrefixe(std::string_view prefixe) {
  std::string fin(prefixe);
  while (!fin.empty() && static_cast<unsigned char>(fin.back()) == 0xFF) fin.pop_back();
  if (!fin.empty()) fin.back() = static_cast<char>(fin.back() + 1);
  return fin;
}

void insererQuads(db::Connexion& cx, std::span<const Quad> quads) { EcrivainQuads(cx).inserer(quads); }

EcrivainQuads::EcrivainQuads(db::Connexion& cx)
    : cx_(cx),
      insertion_(
          cx.prepare("INSERT INTO rdf_quads (subject, predicate, object, objectTerm, datatype, lang, graph) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)")),
      parSujet_(cx.prepare("DELETE FROM rdf_quads WHERE subject = ?")),
      parSujetPredicat_(cx.prepare("DELETE FROM rdf_quads WHERE subject = ? AND predicate = ?")) {}

void EcrivainQuads::inserer(std::span<const Quad> quads) {
  for (const auto& q : quads) {
    insertion_.bind(1, q.subject).bind(2, q.predicate).bind(3, q.object).bind(4, texteTerme(q.objectTerm));
    insertion_.bind(5, q.datatype).bind(6, q.lang).bind(7, q.graph);
    insertion_.run();
    // The same statement serves the next quad, so it is reset before it is bound again.
    insertion_.reset();
  }
}

std::vector<LigneQuad> EcrivainQuads::insererAvecIds(std::span<const Quad* const> quads) {
  std::vector<LigneQuad> res;
  res.reserve(quads.size());
  for (const auto* q : quads) {
    // Inserted one by one, as a span of length 1, because `lastInsertRowid` only tells the id of
    // the latest insertion.
    inserer({q, 1});
    res.push_back({cx_.lastInsertRowid(), *q});
  }
  return res;
}

std::int64_t EcrivainQuads::supprimerSujet(std::string_view sujet) {
  parSujet_.bind(1, sujet).run();
  parSujet_.reset();
  // The count belongs to the last write on the connection, so it is read before anything else is
  // written.
  return cx_.changes();
}

std::int64_t EcrivainQuads::supprimerSujetPredicat(std::string_view sujet, std::string_view predicat) {
  parSujetPredicat_.bind(1, sujet).bind(2, predicat).run();
  parSujetPredicat_.reset();
  return cx_.changes();
}

LecteurObjets::LecteurObjets(db::Connexion& cx, MemoireSujets* memoire) : cx_(cx), memoire_(memoire) {}

std::vector<std::string> LecteurObjets::operator()(std::string_view sujet, std::string_view predicat) {
  std::vector<std::string> res;
  if (memoire_ && memoire_->connait(sujet)) {
    if (const auto* lignes = memoire_->trouver(sujet))
      for (const auto& l : *lignes)
        if (l.quad.predicate == predicat && l.quad.objectTerm == TermeObjet::iri) res.push_back(l.quad.object);
    // A known subject ends here even when `trouver` gave null: it has no statements, and the table
    // need not be asked.
    return res;
  }
  // Prepared at the first lookup the memory cannot answer, then kept for the next ones.
  if (!st_)
    st_.emplace(cx_.prepare("SELECT object FROM rdf_quads WHERE subject = ? AND predicate = ? AND objectTerm = "
                            "'iri' ORDER BY id"));
  st_->bind(1, sujet).bind(2, predicat);
  while (st_->step()) res.push_back(st_->text(0));
  st_->reset();
  return res;
}

void MemoireSujets::lirePrefixe(db::Connexion& cx, const std::string& prefixe) {
  if (couvrePrefixe(prefixe)) return;
  // The subject index gives the statements subject after subject (no sort for the ORDER BY), each
  // subject's by predicate: one subject is gathered at a time, then put back in table order.
  auto st = cx.prepare("SELECT " + std::string(kColonnes) +
                       " FROM rdf_quads WHERE subject >= ? AND subject < ? ORDER BY subject");
  st.bind(1, prefixe).bind(2, bornePrefixe(prefixe));
  std::vector<LigneQuad> lus;
  std::vector<std::pair<std::int64_t, std::size_t>> ordre;
  // Closes the group in `lus`: sorts it by id and stores it under its subject, replacing an entry
  // already held. Ids 7, 3, 5 become the pairs (3,1), (5,2), (7,0), so the rows are moved out in
  // positions 1, 2, 0.
  auto ranger = [&] {
    if (lus.empty()) return;
    ordre.clear();
    for (std::size_t i = 0; i < lus.size(); ++i) ordre.emplace_back(lus[i].id, i);
    std::sort(ordre.begin(), ordre.end());
    std::vector<LigneQuad> lignes;
    lignes.reserve(lus.size());
    for (const auto& [_, i] : ordre) lignes.push_back(std::move(lus[i]));
    // Copied out first, since the vector holding this text is given away in the next call.
    const std::string sujet = lignes.front().quad.subject;
    sujets_.insert_or_assign(sujet, std::move(lignes));
    lus.clear();
  };
  while (st.step()) {
    Quad q = quadDeLigne(st);
    // A change of subject ends a group. This relies on the ORDER BY: otherwise a subject met twice
    // would keep only its last group.
    if (!lus.empty() && q.subject != lus.front().quad.subject) ranger();
    lus.push_back({st.int64(0), std::move(q)});
  }
  // The last subject has no following row to close it.
  ranger();
  // Recorded even if the scan found no row, so that subjects under the prefix are then known to be
  // absent.
  prefixes_.push_back(prefixe);
}

bool MemoireSujets::couvrePrefixe(std::string_view prefixe) const {
  // A recorded prefix covers itself and longer ones: after "a/b", "a/b/c" is covered but "a/" is
  // not.
  for (const auto& p : prefixes_)
    if (prefixe.starts_with(p)) return true;
  return false;
}

bool MemoireSujets::connait(std::string_view sujet) const { return sujets_.contains(sujet) || couvrePrefixe(sujet); }

std::vector<LigneQuad>* MemoireSujets::trouver(std::string_view sujet) {
  auto it = sujets_.find(sujet);
  return it == sujets_.end() ? nullptr : &it->second;
}

std::vector<Quad> lireToutesQuads(db::Connexion& cx) {
  std::vector<Quad> res;
  res.reserve(static_cast<std::size_t>(compterQuads(cx)));
  for (auto st = cx.prepare("SELECT " + std::string(kColonnes) + " FROM rdf_quads ORDER BY id"); st.step();)
    res.push_back(quadDeLigne(st));
  return res;
}

std::vector<LigneQuad> lireToutesLignes(db::Connexion& cx) {
  std::vector<LigneQuad> res;
  res.reserve(static_cast<std::size_t>(compterQuads(cx)));
  for (auto st = cx.prepare("SELECT " + std::string(kColonnes) + " FROM rdf_quads ORDER BY id"); st.step();)
    res.push_back({st.int64(0), quadDeLigne(st)});
  return res;
}

std::int64_t compterQuads(db::Connexion& cx) {
  auto st = cx.prepare("SELECT count(*) FROM rdf_quads");
  st.step();
  return st.int64(0);
}

SelectionQuads::SelectionQuads(db::Connexion& cx, MemoireSujets* memoire) : cx_(cx), memoire_(memoire) {}

void SelectionQuads::lire(db::Statement& st) {
  while (st.step()) {
    const auto id = st.int64(0);
    // Subjects and prefixes may overlap, so a row whose id was already gathered is skipped.
    if (!ids_.insert(id).second) continue;
    lignes_.push_back({id, quadDeLigne(st)});
    sujets_.insert(lignes_.back().quad.subject);
  }
}

// Empties the quads but leaves the ids in `lignes`. If the same subject is asked for again, its
// ids are already in `ids_` and the emptied quads are not taken.
void SelectionQuads::prendre(std::vector<LigneQuad>& lignes) {
  // One subject's statements: its name is kept once.
  if (!lignes.empty()) sujets_.insert(lignes.front().quad.subject);
  for (auto& l : lignes)
    if (ids_.insert(l.id).second) lignes_.push_back({l.id, std::move(l.quad)});
}

void SelectionQuads::sujet(std::string_view s) {
  if (memoire_ && memoire_->connait(s)) {
    if (auto* l = memoire_->trouver(s)) prendre(*l);
    return;
  }
  if (!parSujet_)
    parSujet_.emplace(cx_.prepare("SELECT " + std::string(kColonnes) + " FROM rdf_quads WHERE subject = ?"));
  parSujet_->bind(1, s);
  lire(*parSujet_);
  parSujet_->reset();
}

void SelectionQuads::prefixe(std::string_view p) {
  if (memoire_ && memoire_->couvrePrefixe(p)) {
    memoire_->pourPrefixe(p, [&](std::vector<LigneQuad>& l) { prendre(l); });
    return;
  }
  auto st =
      cx_.prepare("SELECT " + std::string(kColonnes) + " FROM rdf_quads WHERE subject >= ? AND subject < ?");
  st.bind(1, p).bind(2, bornePrefixe(p));
  lire(st);
}

// Asks the table even when a memory is present, and adds nothing to the selection.
std::vector<std::string> SelectionQuads::sujetsVers(std::string_view predicat, std::string_view objet) {
  std::vector<std::string> res;
  auto st = cx_.prepare("SELECT DISTINCT subject FROM rdf_quads WHERE predicate = ? AND object = ?");
  st.bind(1, predicat).bind(2, objet);
  while (st.step()) res.push_back(st.text(0));
  return res;
}

// Answers in the order of gathering, since sorting waits for `resultat`.
std::vector<std::string> SelectionQuads::objetsDe(std::string_view predicat) const {
  std::vector<std::string> res;
  for (const auto& l : lignes_)
    if (l.quad.predicate == predicat && l.quad.objectTerm == TermeObjet::iri) res.push_back(l.quad.object);
  return res;
}

// True once at least one statement of the subject was gathered; asking for a subject that has none
// leaves it false.
bool SelectionQuads::aSujet(std::string_view s) const { return sujets_.contains(std::string(s)); }

std::vector<Quad> SelectionQuads::resultat() && {
  // Sorting (id, position) pairs moves no statement around.
  std::vector<std::pair<std::int64_t, std::size_t>> ordre;
  ordre.reserve(lignes_.size());
  for (std::size_t i = 0; i < lignes_.size(); ++i) ordre.emplace_back(lignes_[i].id, i);
  std::sort(ordre.begin(), ordre.end());
  std::vector<Quad> res;
  res.reserve(lignes_.size());
  for (const auto& [_, i] : ordre) res.push_back(std::move(lignes_[i].quad));
  return res;
}

}  // namespace merovak::graph
