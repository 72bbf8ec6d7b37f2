-- A small shop with the column types a MySQL database typically holds.
DROP DATABASE IF EXISTS tarvelox_demo;
CREATE DATABASE tarvelox_demo CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
USE tarvelox_demo;

CREATE TABLE customers (
    id INT PRIMARY KEY,
    name VARCHAR(100) NOT NULL,
    email VARCHAR(200),
    balance DECIMAL(12, 2),
    rating DOUBLE,
    vip TINYINT(1) NOT NULL DEFAULT 0,
    born DATE,
    created DATETIME,
    updated TIMESTAMP NULL,
    visits BIGINT,
    tier ENUM('bronze', 'silver', 'gold'),
    profile JSON,
    tags JSON,
    notes TEXT
);

INSERT INTO customers VALUES
(1, 'Ada Lovelace', 'ada@example.org', 1250.50, 4.8, 1, '1815-12-10', '2021-02-24 14:31:31',
 '2024-05-01 08:00:00', 9007199254740993, 'gold', '{"city": "London", "newsletter": true}',
 '["math", "engines"]', 'First customer'),
(2, 'Grace Hopper', 'grace@example.org', 99.99, 4.5, 0, '1906-12-09', '2022-07-01 09:15:00',
 NULL, 42, 'silver', '{"city": "New York", "newsletter": false}', '["compilers"]', NULL),
(3, 'Alan Turing', NULL, 0.00, NULL, 1, '1912-06-23', '2023-01-15 18:45:10',
 '2024-03-03 12:00:00', 7, 'bronze', NULL, '[]', 'Prefers "quotes", commas, and
line breaks'),
(4, 'Zoë Ünicode', 'zoe@example.org', -15.75, 3.25, 0, NULL, '2024-12-31 23:59:59', NULL, 0,
 NULL, '{"city": "Zürich", "langs": ["de", "fr"]}', NULL, '日本語のメモ');

CREATE TABLE orders (
    id INT PRIMARY KEY,
    customer_id INT NOT NULL,
    total DOUBLE NOT NULL,
    placed TIMESTAMP NOT NULL,
    order_lines JSON,
    status VARCHAR(20)
);

INSERT INTO orders VALUES
(100, 1, 250.00, '2024-01-10 10:00:00', '[{"sku": "A-1", "qty": 2}, {"sku": "B-7", "qty": 1}]',
 'shipped'),
(101, 2, 19.99, '2024-02-11 11:30:00', '[{"sku": "C-3", "qty": 1}]', 'open'),
(102, 1, 1200.00, '2024-03-12 12:45:00', '[]', 'open'),
(103, 4, 75.25, '2024-04-13 13:00:00', NULL, 'cancelled');

-- Three tables of one shape, one per year: they go into one collection.
CREATE TABLE sales_2022 (id INT PRIMARY KEY, region VARCHAR(20), amount DECIMAL(10, 2),
                         sold_on DATE);
CREATE TABLE sales_2023 LIKE sales_2022;
CREATE TABLE sales_2024 LIKE sales_2022;
INSERT INTO sales_2022 VALUES (1, 'north', 100.00, '2022-03-01'), (2, 'south', 250.50, '2022-06-15');
INSERT INTO sales_2023 VALUES (3, 'north', 310.00, '2023-03-01'), (4, 'east', 42.00, '2023-09-30'),
                              (5, 'west', 77.70, '2023-12-24');
INSERT INTO sales_2024 VALUES (6, 'south', 999.99, '2024-01-02');
