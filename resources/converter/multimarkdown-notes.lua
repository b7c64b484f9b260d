-- Pandoc filter of Quillweave's multimarkdown converter, for its exports.
--
-- The converter hands pandoc the HTML it makes for the preview. Footnotes there are links
-- (class "footnote", href "#fn:N") to the items of a list at the end (<div class="footnotes">,
-- items with id "fn:N" ending in a "return to body" link). This filter makes each of them a
-- real note again, in place, so RTF, LaTeX and ODT have footnotes, and drops the list.
-- The items of the lists that stay are unwrapped (see unwrap_items).

local notes = {}

-- The id and blocks of an item of the notes list: pandoc reads <li id="fn:1"> as an item
-- holding one Div with that id.
local function item_note(blocks)
  local first = blocks[1]
  if #blocks == 1 and first.t == 'Div' and first.identifier ~= '' then
    return first.identifier, first.content
  end
  return nil, nil
end

-- The item without its "return to body" link.
local function without_back_link(blocks)
  return pandoc.walk_block(pandoc.Div(blocks), {
    Link = function(link)
      if link.classes:includes('reversefootnote') or link.target:match('^#fnref:') then
        return {}
      end
    end,
  }).content
end

local function collect(div)
  if not div.classes:includes('footnotes') then
    return nil
  end
  for _, block in ipairs(div.content) do
    if block.t == 'OrderedList' then
      for _, item in ipairs(block.content) do
        local id, blocks = item_note(item)
        if id ~= nil then
          notes[id] = without_back_link(blocks)
        end
      end
    end
  end
  return {}
end

local function place(link)
  if not link.classes:includes('footnote') then
    return nil
  end
  local id = link.target:match('^#(.*)$')
  local body = id and notes[id]
  if body == nil then
    return nil
  end
  return pandoc.Note(body)
end

-- The other lists at the end (citations, glossary) keep their items, but not as pandoc reads
-- them: an item holding one Div with an id becomes a section inside a list item in ODT, which
-- the format does not allow and LibreOffice drops with its text. The id goes onto an empty
-- anchor at the start of the item, where links to it still land.
local function unwrap_items(list)
  local changed = false
  for i, item in ipairs(list.content) do
    local id, blocks = item_note(item)
    if id ~= nil then
      local first = blocks[1]
      local anchor = pandoc.Span({}, pandoc.Attr(id))
      if first ~= nil and (first.t == 'Para' or first.t == 'Plain') then
        first.content:insert(1, anchor)
      else
        blocks:insert(1, pandoc.Plain({ anchor }))
      end
      list.content[i] = blocks
      changed = true
    end
  end
  return changed and list or nil
end

return {
  { Div = collect },
  { Link = place, OrderedList = unwrap_items },
}
