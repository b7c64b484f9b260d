-- Pandoc filter of Quillweave's multimarkdown converter.
--
-- Honours the MultiMarkdown metadata keys that pandoc reads but does not act on, and gives an
-- HTML page without a title the file's name as its title (a page needs one; without it pandoc
-- warns and makes one up).
--
--   Base Header Level: 2        "# Heading" becomes a level-2 heading
--   CSS: style.css              a stylesheet link in the page's head
--   HTML Header: <script ...>   raw HTML in the page's head
--   Language: de                the document's language (lang)
--
-- Keys are matched without regard to case and blanks, as MultiMarkdown does: its title block
-- gives "baseheaderlevel", a YAML block gives "Base Header Level" as written.

local stringify = pandoc.utils.stringify
local typeof = pandoc.utils.type

local function is_html()
  return FORMAT:match('html') ~= nil
end

local function normal_key(key)
  return (key:lower():gsub('%s', ''))
end

-- The value of a key, whatever case and blanks it was written with.
local function lookup(meta, wanted)
  for key, value in pairs(meta) do
    if normal_key(key) == wanted then
      return value
    end
  end
  return nil
end

-- The text of a metadata value as the writer typed it. A title-block value arrives as words
-- (Str and Space) that hold the raw text; raw HTML inside a YAML value arrives as RawInline,
-- which stringify would drop.
local function raw_text(value)
  local kind = typeof(value)
  if kind == 'string' then
    return value
  elseif kind == 'Inlines' then
    local parts = {}
    for _, inline in ipairs(value) do
      if inline.t == 'Space' then
        table.insert(parts, ' ')
      elseif inline.t == 'SoftBreak' or inline.t == 'LineBreak' then
        table.insert(parts, '\n')
      elseif inline.t == 'RawInline' or inline.t == 'Str' then
        table.insert(parts, inline.text)
      else
        table.insert(parts, stringify(inline))
      end
    end
    return table.concat(parts)
  end
  return stringify(value)
end

local function file_name()
  local files = PANDOC_STATE.input_files
  if not files or #files == 0 then
    return nil
  end
  local name = files[#files]:match('([^/]*)$')
  if name == nil or name == '' or name == '-' then
    return nil
  end
  return name
end

local function has_text(value)
  return value ~= nil and typeof(value) ~= 'boolean' and stringify(value):match('%S') ~= nil
end

local shift = 0

local function read_meta(meta)
  local base = lookup(meta, 'baseheaderlevel')
  if base ~= nil then
    local level = tonumber(stringify(base))
    if level ~= nil and level >= 1 then
      shift = math.floor(level) - 1
    end
  end

  local language = lookup(meta, 'language')
  if has_text(language) and meta.lang == nil then
    meta.lang = stringify(language)
  end

  if not is_html() then
    return meta
  end

  -- The template prints "css" as it stands; a title-block value is inline text that would
  -- come out with smart quotes and escapes, so each entry becomes a plain string.
  local css = lookup(meta, 'css')
  if css ~= nil then
    local links = {}
    if typeof(css) == 'List' then
      for _, item in ipairs(css) do
        table.insert(links, stringify(item))
      end
    elseif has_text(css) then
      table.insert(links, stringify(css))
    end
    meta.css = links
  end

  local header = lookup(meta, 'htmlheader')
  if header ~= nil then
    local includes = {}
    local old = meta['header-includes']
    if typeof(old) == 'List' then
      for _, item in ipairs(old) do
        table.insert(includes, item)
      end
    elseif old ~= nil then
      table.insert(includes, old)
    end
    if typeof(header) == 'Blocks' then
      -- A YAML block: raw HTML there is already a RawBlock, other text is Markdown.
      table.insert(includes, header)
    else
      table.insert(includes, pandoc.Blocks({ pandoc.RawBlock('html', raw_text(header)) }))
    end
    meta['header-includes'] = includes
  end

  if not has_text(meta.title) and not has_text(meta.pagetitle) then
    local name = file_name()
    if name ~= nil then
      meta.pagetitle = name
    end
  end
  return meta
end

local function shift_header(header)
  if shift > 0 then
    header.level = math.min(header.level + shift, 6)
    return header
  end
  return nil
end

-- Two passes: the metadata must be read before any heading is moved.
return {
  { Meta = read_meta },
  { Header = shift_header },
}
